#pragma once
// The menu: who plays under which name and keys, the difficulty and options, and the ways into
// a game (New Game, Password, a chosen map). Its settings live in "quoxel.ini". Left alone, it
// hides and shows a slideshow of levels on the play window.
#include "core/settings.h"
#include "engine/game.h"
#include "platform/look.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <array>
#include <optional>
#include <string>

class QLabel;

namespace quoxel {

class Program;

// A name box: at most 20 characters can be typed, but a longer name from the settings file is
// kept whole.
class NameEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit NameEdit(QWidget* parent);
    static constexpr int TypedLimit = 20;

  protected:
    void keyPressEvent(QKeyEvent* e) override;
};

// A key picture that opens the key setup when clicked.
class KeyPicture : public QWidget {
    Q_OBJECT
  public:
    explicit KeyPicture(QWidget* parent);
    // A computer player's picture shows "CPU" instead of the key.
    void SetComputer(bool computer);
    bool Computer() const { return computer_; }

  signals:
    void clicked();

  protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

  private:
    bool computer_ = false;
};

class TQuoxelMenu : public platform::ShellWindow {
    Q_OBJECT
  public:
    explicit TQuoxelMenu(Program& program);

    QLabel* ImageTitle;
    QPushButton* ButtonMinimise; // "_"
    QPushButton* ButtonClose;    // "X"
    QFrame* PanelPlayers;
    std::array<QCheckBox*, 5> Playing{};     // [1..4]
    std::array<NameEdit*, 5> Edit_PlrName{}; // [1..4]
    std::array<KeyPicture*, 5> Keys{};       // [1..4]
    QFrame* PanelSettings;
    QLabel* LabelSettings;
    std::array<QRadioButton*, 6> DifficultyButton{}; // [1..5]
    QCheckBox* CheckBoxTrain;
    QCheckBox* CheckBoxFight;
    QCheckBox* CheckBoxILmatch;
    QCheckBox* CheckBoxSounds;
    // The level set New Game and Password play: the game's own ("Quoxel") or one of the folder
    // "levels". Each item's data is the set's file name, empty for the game's own.
    QComboBox* ComboLevelSet;
    // How the field is enlarged into the play window: "Sharp", "Smooth" or "Whole", in the
    // corner left of the title.
    QLabel* LabelScaling;
    QComboBox* ComboScaling;
    // "Clear worms", in the corner right of the title: the worms drawn in colours anyone tells
    // apart, their heads marked.
    QCheckBox* CheckBoxClearWorms;
    QFrame* PanelCommands;
    QPushButton* ButtonNewGame;
    QPushButton* ButtonPassword;
    QPushButton* ButtonChoose;  // "Choose...": a map file played alone
    QPushButton* ButtonNetwork; // "Network...": host or join a game over the network
    QPushButton* ButtonAbout;   // "?"
    QPushButton* ButtonQuit;
    QTimer* SlideTimer;

    // Reads the settings file into the controls. A file that cannot be read leaves them as
    // they are and returns the error's text.
    std::optional<QString> LoadINI();
    // The same with the file's text already read.
    void ApplyINIText(const std::string& text);
    // The controls and keys as the settings file stores them.
    core::Settings CurrentSettings() const;
    // The option boxes as a game starts with them.
    engine::GameModeBoxes Boxes() const;
    // The game the menu would start now: its players and names, the computer's players, the
    // players' keys, the option boxes (the seed is the caller's).
    engine::GameSetup Setup() const;

    void DifficultyButtonClick(int n);
    // Lists the sets of the folder "levels" again, the one being played chosen.
    void FillLevelSets();
    // The user picked item `index`: the game plays that set from now on. A set that cannot be
    // played shows why and the choice goes back to the set before.
    void LevelSetChange(int index);
    void NewGameClick();
    void PasswordClick();
    void BrowseExternal();
    // The rest of "Choose..." once the dialog has answered (empty: cancelled).
    void ChosenMap(const QString& path);
    void AboutClick();
    // F2: the high score window with the table of the chosen difficulty and mode.
    void ScoresClick();
    void Minimize();
    void StartGame();
    void SlideTimerTimer();

    // Shows the menu (centred, on top) and starts counting idle seconds.
    void ShowMenu();
    // The menu has hidden itself to show slides (its timer runs on while it is hidden).
    bool InSlideshow() const;
    // The key pictures show who the computer steers (after the key setup's OK).
    void ShowComputerPlayers();
    // Game start: the menu's difficulty and computer players into the game, with fresh minds.
    void CopyComputerPlayers();
    // Game start: who plays, for the results at its end.
    void NoteGamePlayers();
    void InitSlideshowTimer();
    void DeactivateSlideshowTimer();

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void Rescaled() override;

  private:
    void ApplySettings(const core::Settings& s);
    // True when a player's box is ticked; else says so and shows the menu.
    bool SomebodyPlays();
    // Picks a level for the next slide; 0 when the archive holds none.
    int ChooseSlideLevel();
    void ShowSlide(int level);
    // Shows the next table of high scores that has entries; false when none has.
    bool ShowScoreSlide();
    Program& program_;
};

} // namespace quoxel
