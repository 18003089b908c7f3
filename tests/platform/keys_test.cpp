/*
 * Checks how Qt key presses become Windows virtual key codes, and how those codes become short
 * names. Qt Test pairs each slot with the `_data` slot of the same name and runs it once per row,
 * so a new case is usually just a new row. A code can be asked for by Qt key and modifiers, or
 * from a whole event, whose native symbol and scan code may then also decide. A code of 0 means
 * that the key has none.
 */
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
        // The same Qt key as the row above: only the keypad modifier turns 0x38 into 0x68. The two
        // minus keys are told apart in the same way.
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
        // Return and the keypad's Enter are different keys to Qt but share code 13.
        QTest::newRow("pad enter") << int(Qt::Key_Enter) << true << 13;
        QTest::newRow("space") << int(Qt::Key_Space) << false << 32;
        QTest::newRow("shift") << int(Qt::Key_Shift) << false << 16;
        QTest::newRow("control") << int(Qt::Key_Control) << false << 17;
        QTest::newRow("alt") << int(Qt::Key_Alt) << false << 18;
        QTest::newRow("left windows") << int(Qt::Key_Meta) << false << 91;
        QTest::newRow("right windows") << int(Qt::Key_Super_R) << false << 92;
        QTest::newRow("menu") << int(Qt::Key_Menu) << false << 93;
        QTest::newRow("semicolon") << int(Qt::Key_Semicolon) << false << 186;
        // With Shift held Qt reports the character typed, here a colon. The key is still the
        // semicolon's, so both must give 186.
        QTest::newRow("colon, shifted") << int(Qt::Key_Colon) << false << 186;
        QTest::newRow("grave") << int(Qt::Key_QuoteLeft) << false << 192;
        QTest::newRow("backslash") << int(Qt::Key_Backslash) << false << 220;
        QTest::newRow("apostrophe") << int(Qt::Key_Apostrophe) << false << 222;
        QTest::newRow("print screen") << int(Qt::Key_Print) << false << 44;
        // A key without a code gives 0 rather than a neighbour's code.
        QTest::newRow("unknown") << int(Qt::Key_VolumeUp) << false << 0;
    }
    void virtualKeys() {
        QFETCH(int, qtKey);
        QFETCH(bool, keypad);
        QFETCH(int, code);
        auto mods = keypad ? Qt::KeyboardModifiers(Qt::KeypadModifier) : Qt::NoModifier;
        QCOMPARE(platform::VirtualKeyCode(qtKey, mods), code);
        // This event carries no native codes, so both forms of the call have the same facts to go
        // on and must agree.
        QKeyEvent event(QEvent::KeyPress, qtKey, mods);
        QCOMPARE(platform::VirtualKeyCode(event), code);
    }

    void rightWindowsKeyBySymbol() {
        // X11 reports both Windows keys as Meta; the key symbol tells the right one.
        QKeyEvent event(QEvent::KeyPress, Qt::Key_Meta, Qt::NoModifier, 0x86, 0xffec, 0);
        // Qt::Key_Meta alone gives 91, as in the table above. Here the symbol 0xffec, which is
        // X11's Super_R, must turn it into 92.
        QCOMPARE(platform::VirtualKeyCode(event), 92);
    }

    // Keys of other layouts that Qt gives no code: the US key at the same place lends its code.
    void keysByPlace_data() {
        // Scan codes here are X11 keycodes. Place 47 is the US semicolon key, so the German o
        // umlaut found there takes the semicolon's 186.
        QTest::addColumn<int>("qtKey");
        QTest::addColumn<int>("scanCode");
        QTest::addColumn<int>("code");
        QTest::newRow("German o umlaut") << int(Qt::Key_Odiaeresis) << 47 << 186;
        QTest::newRow("German a umlaut") << int(Qt::Key_Adiaeresis) << 48 << 222;
        QTest::newRow("German u umlaut") << int(Qt::Key_Udiaeresis) << 34 << 219;
        QTest::newRow("German sharp s") << int(Qt::Key_ssharp) << 20 << 189;
        QTest::newRow("dead circumflex") << int(Qt::Key_Dead_Circumflex) << 49 << 192;
        // Place 11 is the 2 of the digit row, hence 0x32, the character code of '2'.
        QTest::newRow("French e acute") << int(Qt::Key_Eacute) << 11 << 0x32;
        QTest::newRow("French u grave") << int(Qt::Key_Ugrave) << 48 << 222;
        QTest::newRow("Cyrillic zhe") << 0x0416 << 47 << 186; // Qt keys are its Unicode
        // Qt key 0 says nothing at all, so the place alone decides.
        QTest::newRow("unknown key, letter place") << 0 << 38 << int('A');
        QTest::newRow("extra key, less-than") << int(Qt::Key_Less) << 94 << 226;
        // Here the place wins over the key: a backslash gives 220 in the first table, but on the
        // extra key at 94 it must give 226.
        QTest::newRow("extra key, UK backslash") << int(Qt::Key_Backslash) << 94 << 226;
        // A key with a code of its own keeps it wherever it is.
        QTest::newRow("German y on z place") << int(Qt::Key_Y) << 52 << int('Y');
        // Plus gives 187 by itself, although place 35 is the right bracket on a US keyboard.
        QTest::newRow("German plus") << int(Qt::Key_Plus) << 35 << 187;
        // Two ways to end at 0: no scan code to look up, or, in the next row, a place that lends
        // no code.
        QTest::newRow("no code, no place") << int(Qt::Key_Odiaeresis) << 0 << 0;
        QTest::newRow("no code, other place") << int(Qt::Key_VolumeUp) << 123 << 0;
    }
    void keysByPlace() {
        QFETCH(int, qtKey);
        QFETCH(int, scanCode);
        QFETCH(int, code);
        // The two zeros leave out the native symbol and modifiers, so only the Qt key and the scan
        // code can lead to the result.
        QKeyEvent event(QEvent::KeyPress, qtKey, Qt::NoModifier, quint32(scanCode), 0, 0);
        QCOMPARE(platform::VirtualKeyCode(event), code);
    }

    void names_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name");
        // A code without a name shows as a question mark and its number padded to three digits, so
        // 7 becomes ?007.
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
        // Codes inside the keypad's range can lack a name too: 105 and 110 have one, 108 does not.
        QTest::newRow("pad 108 unnamed") << 108 << "?108";
        // F1 is 0x70, or 112, so F10 is 112 + 9 = 121.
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
        // Covers every one-byte code, named or not. SCRLLOCK and CAPSLOCK use all eight
        // characters, so the limit leaves them no room to grow.
        for (int c = 0; c < 256; ++c)
            QVERIFY(platform::KeyName(c).size() <= 8);
    }
};

QTEST_GUILESS_MAIN(KeysTest)
#include "keys_test.moc"
