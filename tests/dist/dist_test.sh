#!/bin/sh
# Checks of what `make install` and `make package` ship.
#   dist_test.sh CHECK SOURCE_DIR BUILD_DIR QUOXTOOL
# CHECK: desktop | metainfo | manpages | completion | install | package | help.
# Exit 77 (skipped) when the checker program is not installed.
set -eu
check=$1 src=$2 build=$3 quoxtool=$4
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

need() {
    command -v "$1" >/dev/null || { echo "$1 is not installed"; exit 77; }
}
fail() {
    echo "FAIL: $*"
    exit 1
}

case $check in
desktop)
    need desktop-file-validate
    for f in "$src"/dist/*.desktop; do
        # Hints are advice; errors and warnings fail.
        out=$(desktop-file-validate "$f" 2>&1 | grep -v ': hint: ' || true)
        [ -z "$out" ] || fail "$out"
    done
    ;;
metainfo)
    need appstreamcli
    appstreamcli validate --no-net "$src"/dist/*.metainfo.xml
    ;;
manpages)
    need scdoc
    need man
    for f in "$src"/docs/man/*.scd; do
        page=$tmp/$(basename "$f" .scd)
        scdoc <"$f" >"$page"
        warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null || true)
        [ -z "$warnings" ] || fail "$(basename "$f"): $warnings"
        lexgrog "$page" >/dev/null || fail "$(basename "$f"): no NAME section"
    done
    # quoxtool's page lists every subcommand.
    for c in $("$quoxtool" --help | sed -n '/^Subcommands:/,/^$/s/^  \([a-z0-9]\{1,\}\) .*/\1/p'); do
        grep -q "^\*$c\*\|, \*$c\*" "$src/docs/man/quoxtool.1.scd" || fail "quoxtool.1 misses $c"
    done
    ;;
completion)
    [ -f /usr/share/bash-completion/bash_completion ] || { echo "bash-completion missing"; exit 77; }
    complete() {
        bash -c '. /usr/share/bash-completion/bash_completion
            . "$1"; shift
            COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
            _quoxtool; printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "' \
            sh "$src/dist/quoxtool.bash-completion" "$@"
    }
    [ "$(complete quoxtool s)" = "sim sounds " ] || fail "quoxtool s -> $(complete quoxtool s)"
    [ "$(complete quoxtool sim --fi)" = "--fight " ] || fail "sim --fi -> $(complete quoxtool sim --fi)"
    # The same subcommands as quoxtool itself.
    want=$("$quoxtool" --help | sed -n '/^Subcommands:/,/^$/s/^  \([a-z0-9]\{1,\}\) .*/\1/p' | sort | tr "\n" " ")
    got=$(complete quoxtool "" | tr " " "\n" | grep -v '^-' | grep . | sort | tr "\n" " ")
    [ "$want" = "$got" ] || fail "completion lists '$got', quoxtool has '$want'"
    ;;
install)
    stage=$tmp/stage
    DESTDIR=$stage cmake --install "$build" --prefix /usr >"$tmp/install.log" 2>&1 ||
        fail "install: $(tail -5 "$tmp/install.log")"
    for f in bin/quoxtool share/quoxel/quoxel.grpa share/quoxel/graphics.ini \
        share/quoxel/help/index.html share/applications/org.quoxel.Quoxel.desktop \
        share/metainfo/org.quoxel.Quoxel.metainfo.xml \
        share/icons/hicolor/scalable/apps/org.quoxel.Quoxel.svg \
        share/icons/hicolor/48x48/apps/org.quoxel.Quoxel.png \
        share/man/man6/quoxel.6.gz share/man/man1/quoxtool.1.gz \
        share/bash-completion/completions/quoxtool share/doc/quoxel/copyright; do
        [ -f "$stage/usr/$f" ] || fail "not installed: $f"
    done
    [ -x "$stage/usr/bin/quoxel" ] || { echo "quoxel not built: first start not tried"; exit 0; }
    # First start from an unrelated folder: the user's own data folder is made and used,
    # and nothing is written under the prefix or in the current folder.
    (cd "$stage" && find . -type f -exec md5sum {} + | sort) >"$tmp/before"
    mkdir -p "$tmp/elsewhere" "$tmp/home"
    user=$tmp/home/.local/share/quoxel
    (cd "$tmp/elsewhere" && HOME=$tmp/home XDG_DATA_HOME= QT_QPA_PLATFORM=offscreen \
        SDL_AUDIODRIVER=dummy exec "$stage/usr/bin/quoxel") >"$tmp/game.log" 2>&1 &
    game=$!
    i=0
    while [ ! -f "$user/floadg.scr" ] && [ $i -lt 300 ] && kill -0 $game 2>/dev/null; do
        sleep 0.2
        i=$((i + 1))
    done
    kill $game 2>/dev/null || true
    wait $game 2>/dev/null || true
    [ -f "$user/floadg.scr" ] || fail "no load cache in $user: $(cat "$tmp/game.log")"
    [ -f "$user/quoxel.ini" ] || fail "no settings in $user"
    [ -f "$user/quoxel.grpa" ] || fail "no archive in $user"
    (cd "$stage" && find . -type f -exec md5sum {} + | sort) >"$tmp/after"
    cmp -s "$tmp/before" "$tmp/after" || fail "files under the prefix changed"
    [ -z "$(ls -A "$tmp/elsewhere")" ] || fail "files written in the current folder"
    ;;
package)
    need cpack
    need lintian
    need dpkg-shlibdeps
    (cd "$build" && cpack -G DEB -B "$tmp/package") >"$tmp/cpack.log" 2>&1 ||
        fail "cpack: $(tail -5 "$tmp/cpack.log")"
    deb=$(ls "$tmp"/package/*.deb)
    dpkg-deb --field "$deb" Section | grep -qx games || fail "section is not games"
    dpkg-deb --contents "$deb" | grep "./usr/bin/quoxtool$" >/dev/null || fail "no quoxtool in the package"
    lintian --fail-on error --tag-display-limit 0 "$deb"
    ;;
help)
    # Every program answers --help and --version on a terminal without a display, all with the
    # project's version, and refuses an unknown option with status 2.
    version=$5
    bin=$(dirname "$quoxtool")
    for program in quoxel quoxedit tilepaint quoxtool; do
        [ -x "$bin/$program" ] || fail "$program is not built"
        out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin/$program" --help 2>&1) ||
            fail "$program --help: $out"
        echo "$out" | grep -qi "usage" || fail "$program --help prints no usage: $out"
        out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin/$program" --version 2>&1) ||
            fail "$program --version: $out"
        echo "$out" | grep -qF "$version" || fail "$program --version: $out"
        status=0
        env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin/$program" --no-such-option \
            >"$tmp/out" 2>&1 || status=$?
        [ $status -eq 2 ] || fail "$program --no-such-option: status $status"
    done
    out=$("$quoxtool" sim --help)
    for option in --level --map --players --difficulty --keys --png; do
        echo "$out" | grep -q -- "$option" || fail "quoxtool sim --help lacks $option"
    done
    ;;
*)
    fail "unknown check $check"
    ;;
esac
echo "ok: $check"
