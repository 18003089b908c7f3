// "Create group" on the tile editor's grouper page, which repaints its gauges while it copies,
// against the same script packed as `quoxtool pack` packs it (no window). The page should take
// at most twice as long. The data: a folder the size of the game's (maps, tiles, tables).
#include "apps/tileeditor/mainwindow.h"
#include "core/fileio.h"
#include "core/grouper.h"
#include "platform/look.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Data {
    fs::path dir = fs::temp_directory_path() / ("grouperpage_bench_" + std::to_string(::getpid()));
    std::vector<std::string> script{core::GroupScriptFirstLine};
    Data() {
        fs::create_directories(dir / "maps");
        fs::create_directories(dir / "tiles");
        // 21 maps of about 180 KB and 300 tiles of 688 bytes, as in the game's data folder.
        for (int i = 1; i <= 21; ++i)
            Add("maps/level" + std::to_string(i) + ".qmf", 180000, i);
        for (int i = 0; i < 300; ++i)
            Add("tiles/t" + std::to_string(i) + ".t24", 688, i);
        Add("password.dat", 2000, 1);
    }
    ~Data() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    void Add(const std::string& name, size_t size, int seed) {
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i)
            bytes[i] = char((i * 31 + size_t(seed)) & 0xFF);
        core::WriteFileAtomic((dir / name).string(), bytes);
        script.push_back((dir / name).string());
    }
};

Data& TheData() {
    static Data data;
    return data;
}

void BM_QuoxtoolPack(benchmark::State& state) {
    Data& d = TheData();
    for (auto _ : state)
        core::CreateGroup(d.script, d.dir.string() + "/", (d.dir / "pack.grpa").string());
}
BENCHMARK(BM_QuoxtoolPack)->Unit(benchmark::kMillisecond);

void BM_GrouperPageCreateGroup(benchmark::State& state) {
    Data& d = TheData();
    tilepaint::TileEditor editor;
    tileeditor::TForm_Main window(editor);
    // A message box would wait for a click no one gives.
    platform::SetMessageHook([&](const QString& text) { state.SkipWithError(qPrintable(text)); });
    QStringList lines;
    for (const std::string& l : d.script)
        lines << QString::fromStdString(l);
    window.RichEdit1->setPlainText(lines.join('\n'));
    window.Edit_RelativeDir->setText(QString::fromStdString(d.dir.string() + "/"));
    const QString archive = QString::fromStdString((d.dir / "page.grpa").string());
    window.chooseFiles = [&](const tileeditor::FileRequest&) { return QStringList{archive}; };
    for (auto _ : state)
        window.createGroupButton->click();
    platform::SetMessageHook({});
}
BENCHMARK(BM_GrouperPageCreateGroup)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
