#include "platform/keys.h"

#include <QKeyEvent>
#include <QtTest>

class KeysTest : public QObject {
    Q_OBJECT
  private slots:
    void virtualKeys_data() {
        QTest::addColumn<int>("qtKey");
        QTest::addColumn<bool>("keypad");
        QTest::addColumn<int>("code");
        QTest::newRow("up arrow") << int(Qt::Key_Up) << false << 0x26;
        QTest::newRow("left arrow") << int(Qt::Key_Left) << false << 0x25;
        QTest::newRow("letter W") << int(Qt::Key_W) << false << 87;
        QTest::newRow("digit row 8") << int(Qt::Key_8) << false << 0x38;
        QTest::newRow("pad 8") << int(Qt::Key_8) << true << 0x68;
        QTest::newRow("pad 5") << int(Qt::Key_5) << true << 0x65;
        QTest::newRow("pad star") << int(Qt::Key_Asterisk) << true << 0x6A;
        QTest::newRow("pad minus") << int(Qt::Key_Minus) << true << 0x6D;
        QTest::newRow("row minus") << int(Qt::Key_Minus) << false << 0xBD;
        QTest::newRow("F1") << int(Qt::Key_F1) << false << 0x70;
        QTest::newRow("F12") << int(Qt::Key_F12) << false << 0x7B;
        QTest::newRow("pause") << int(Qt::Key_Pause) << false << 19;
        QTest::newRow("escape") << int(Qt::Key_Escape) << false << 27;
        QTest::newRow("return") << int(Qt::Key_Return) << false << 13;
        QTest::newRow("pad enter") << int(Qt::Key_Enter) << true << 13;
        QTest::newRow("space") << int(Qt::Key_Space) << false << 32;
        QTest::newRow("shift") << int(Qt::Key_Shift) << false << 16;
        QTest::newRow("control") << int(Qt::Key_Control) << false << 17;
        QTest::newRow("alt") << int(Qt::Key_Alt) << false << 18;
        QTest::newRow("left windows") << int(Qt::Key_Meta) << false << 91;
        QTest::newRow("right windows") << int(Qt::Key_Super_R) << false << 92;
        QTest::newRow("menu") << int(Qt::Key_Menu) << false << 93;
        QTest::newRow("semicolon") << int(Qt::Key_Semicolon) << false << 186;
        QTest::newRow("colon, shifted") << int(Qt::Key_Colon) << false << 186;
        QTest::newRow("grave") << int(Qt::Key_QuoteLeft) << false << 192;
        QTest::newRow("backslash") << int(Qt::Key_Backslash) << false << 220;
        QTest::newRow("apostrophe") << int(Qt::Key_Apostrophe) << false << 222;
        QTest::newRow("unknown") << int(Qt::Key_VolumeUp) << false << 0;
    }
    void virtualKeys() {
        QFETCH(int, qtKey);
        QFETCH(bool, keypad);
        QFETCH(int, code);
        auto mods = keypad ? Qt::KeyboardModifiers(Qt::KeypadModifier) : Qt::NoModifier;
        QCOMPARE(platform::VirtualKeyCode(qtKey, mods), code);
        QKeyEvent event(QEvent::KeyPress, qtKey, mods);
        QCOMPARE(platform::VirtualKeyCode(event), code);
    }

    void rightWindowsKeyBySymbol() {
        // X11 reports both Windows keys as Meta; the key symbol tells the right one.
        QKeyEvent event(QEvent::KeyPress, Qt::Key_Meta, Qt::NoModifier, 0x86, 0xffec, 0);
        QCOMPARE(platform::VirtualKeyCode(event), 92);
    }

    void names_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("unnamed 7") << 7 << "?007";
        QTest::newRow("unnamed 255") << 255 << "?255";
        QTest::newRow("right windows") << 92 << "?092";
        QTest::newRow("Q") << 81 << "Q";
        QTest::newRow("digit 0") << 48 << "0";
        QTest::newRow("enter") << 13 << "ENTER";
        QTest::newRow("capslock") << 20 << "CAPSLOCK";
        QTest::newRow("up arrow") << 38 << "UPARROW";
        QTest::newRow("left windows") << 91 << "WIN1";
        QTest::newRow("pad 0") << 96 << "NUM0";
        QTest::newRow("pad 9") << 105 << "NUM9";
        QTest::newRow("pad dot") << 110 << "NUM.";
        QTest::newRow("pad 108 unnamed") << 108 << "?108";
        QTest::newRow("F10") << 121 << "F10";
        QTest::newRow("scroll lock") << 145 << "SCRLLOCK";
        QTest::newRow("grave") << 192 << "`";
        QTest::newRow("backslash") << 220 << "\\";
        QTest::newRow("quote") << 222 << "'";
    }
    void names() {
        QFETCH(int, code);
        QFETCH(QString, name);
        QCOMPARE(QString::fromStdString(platform::KeyName(code)), name);
    }

    void everyNameFitsEightCharacters() {
        for (int c = 0; c < 256; ++c)
            QVERIFY(platform::KeyName(c).size() <= 8);
    }
};

QTEST_GUILESS_MAIN(KeysTest)
#include "keys_test.moc"
