#pragma once
// One message of the message window.
#include <string>
#include <vector>

namespace engine {

// Which method showed it, the lines it draws (white "Courier New", size 9, at x = 10) and what
// closing it does.
struct InfoMessage {
    std::string method; // "InfoNextLevel", "InfoResolution", "ShowDeadPlayers", "ShowVictorious",
                        // "InfoBadChksum"
    struct Line {
        int y;
        std::string text;
        bool operator==(const Line&) const = default;
    };
    std::vector<Line> lines;
    bool resumeOnClose = false; // closing sets Running
    bool menuOnClose = false;   // closing sets MenuRequest
    bool operator==(const InfoMessage&) const = default;
};

} // namespace engine
