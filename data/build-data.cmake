# Builds a data folder from the sources beside this script, deterministically.
#   cmake -DQUOXTOOL=path/to/quoxtool -DWORK=folder -P build-data.cmake
# writes WORK/data (the folder the programs run in) and WORK/data-stage (what goes into the
# archive, rebuilt from scratch every time).
foreach(var QUOXTOOL WORK)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "build-data.cmake needs -D${var}=...")
    endif()
endforeach()
set(SRC ${CMAKE_CURRENT_LIST_DIR})
set(OUT ${WORK}/data)
set(STAGE ${WORK}/data-stage)

function(quoxtool)
    cmake_parse_arguments(ARG "" "IN" "" ${ARGN})
    if(NOT ARG_IN)
        set(ARG_IN ${WORK})
    endif()
    execute_process(COMMAND ${QUOXTOOL} ${ARG_UNPARSED_ARGUMENTS} WORKING_DIRECTORY ${ARG_IN}
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        list(JOIN ARG_UNPARSED_ARGUMENTS " " command)
        message(FATAL_ERROR "quoxtool ${command} failed")
    endif()
endfunction()

file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${OUT} ${STAGE}/maps)

quoxtool(art ${SRC} ${OUT} ${STAGE})
quoxtool(sounds ${OUT})

file(GLOB maps RELATIVE ${SRC}/maps ${SRC}/maps/level*.txt)
list(SORT maps)
set(qmfs)
foreach(map ${maps})
    string(REGEX REPLACE "\\.txt$" ".qmf" qmf ${map})
    quoxtool(buildmap ${SRC}/maps/${map} ${STAGE}/maps/${qmf} --catalogue ${OUT}/graphics.ini)
    list(APPEND qmfs ${qmf})
endforeach()
# A level the game could not play properly stops the build here.
quoxtool(check --data ${OUT} ${qmfs} IN ${STAGE}/maps)
quoxtool(checksums ${qmfs} IN ${STAGE}/maps)
# A fixed seed: the same passwords, and the same archive bytes, on every build.
quoxtool(passwords ${STAGE}/password.dat --seed 20261215)

# The grouper script lists every staged file by its path from WORK, in a fixed order; cutting
# "data-stage/" gives the entry names ("tiles\grass000.t24", "maps\level01.qmf", ...).
file(GLOB_RECURSE staged RELATIVE ${WORK} ${STAGE}/*)
list(SORT staged)
set(script "# GRPA grouper script\r\n")
foreach(file ${staged})
    string(APPEND script "${file}\r\n")
endforeach()
file(WRITE ${STAGE}/quoxel.grs "${script}")
quoxtool(pack data-stage/quoxel.grs data/quoxel.grpa --relative data-stage/)

# The example level set: its maps built and checked like the game's own, then packed with
# their tables, title and author by `quoxtool levelset` into the folder "levels", where the
# game's menu offers it. A fixed seed (not the game's: the passwords differ) keeps its bytes
# the same on every build.
set(SET_STAGE ${WORK}/data-set-stage)
file(REMOVE_RECURSE ${SET_STAGE})
file(MAKE_DIRECTORY ${SET_STAGE})
file(GLOB set_maps RELATIVE ${SRC}/sets/desert ${SRC}/sets/desert/level*.txt)
list(SORT set_maps)
set(set_qmfs)
foreach(map ${set_maps})
    string(REGEX REPLACE "\\.txt$" ".qmf" qmf ${map})
    quoxtool(buildmap ${SRC}/sets/desert/${map} ${SET_STAGE}/${qmf} --catalogue ${OUT}/graphics.ini)
    list(APPEND set_qmfs ${qmf})
endforeach()
quoxtool(levelset ${OUT}/levels/desert.grpa --title "Desert Trail" --author "The Quoxel makers"
         --seed 20261224 --data ${OUT} ${set_qmfs} IN ${SET_STAGE})

# The help pages travel with the data, so the game's Help finds them wherever it is installed.
file(COPY ${SRC}/../docs/help DESTINATION ${OUT})
