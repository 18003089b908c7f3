#include "core/scores.h"

#include <string_view>

// Any text is either refused, leaving the table alone, or read into a table whose text reads
// back to the same table; entering one more game keeps every list ordered and ten long at most.
// What is salvaged of any text is a table that the strict reader takes as it is.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const core::ScoresSalvage salvage = core::SalvageScores(text);
    core::ScoreTable salvaged;
    if (core::ParseScores(core::ScoresText(salvage.table), salvaged) ||
        !(salvaged == salvage.table))
        __builtin_trap();
    core::ScoreTable table;
    if (core::ParseScores(text, table)) {
        if (!table.Empty()) __builtin_trap();
        return 0;
    }
    if (!salvage.faults.empty() || !(salvage.table == table)) __builtin_trap();
    core::ScoreTable back;
    if (core::ParseScores(core::ScoresText(table), back) || !(back == table)) __builtin_trap();
    table.Enter(3, 0, core::ScoreEntry{"x", 500, 1, "", "2026-01-01"});
    for (int d = 1; d <= 5; ++d)
        for (int m = 0; m < core::ScoreModes; ++m) {
            const auto& list = table.List(d, m);
            if (list.size() > core::ScorePlaces) __builtin_trap();
            for (size_t i = 1; i < list.size(); ++i)
                if (list[i - 1].Points < list[i].Points) __builtin_trap();
        }
    return 0;
}
