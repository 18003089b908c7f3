/*
 * Draws on small in-memory surfaces and reads single pixels back, so drawing, clipping and colour
 * order are checked through the image itself. Colours go in and come out with red in the lowest
 * byte, while Image() shows them in Qt's own order. The last slots cover free functions: the size
 * option, a frame pattern and code page text. Each slot builds its own objects and relies on no
 * other slot.
 */
#include "platform/codepage.h"
#include "platform/imagesurface.h"
#include "platform/look.h"

#include <QtTest>

class SurfaceTest : public QObject {
    Q_OBJECT
  private slots:
    void coloursAreConvertedAtTheImage() {
        platform::ImageSurface s(800, 600);
        QCOMPARE(s.Width(), 800);
        QCOMPARE(s.Height(), 600);
        s.SetPixel(3, 4, 0x0000FF); // red in the lowest byte
        QCOMPARE(s.Image().pixel(3, 4), qRgb(255, 0, 0));
        QCOMPARE(s.GetPixel(3, 4), 0x0000FFu);
        s.FillRect(10, 10, 12, 13, 0xFF0000); // blue, right and bottom edges excluded
        QCOMPARE(s.Image().pixel(11, 12), qRgb(0, 0, 255));
        QCOMPARE(s.GetPixel(12, 12), 0u);
        QCOMPARE(s.GetPixel(11, 13), 0u);
        s.SetPixel(-1, 0, 0xFFFFFF); // outside: ignored
        s.SetPixel(800, 599, 0xFFFFFF);
        // (800, 599) is one column past the last pixel, so the last pixel staying 0 shows that the
        // write was dropped, not moved to the edge.
        QCOMPARE(s.GetPixel(799, 599), 0u);
    }

    void lineIncludesBothEnds() {
        platform::ImageSurface s(40, 40);
        s.Line(5, 7, 25, 7, 0x999999);
        QCOMPARE(s.GetPixel(5, 7), 0x999999u);
        QCOMPARE(s.GetPixel(25, 7), 0x999999u);
        QCOMPARE(s.GetPixel(26, 7), 0u);
    }

    void copyRectCopiesASquare() {
        platform::ImageSurface s(40, 40);
        s.FillRect(0, 0, 13, 13, 0x00FF00);
        s.SetPixel(12, 12, 0x123456);
        s.CopyRect(0, 0, 13, 13, 20, 20);
        QCOMPARE(s.GetPixel(20, 20), 0x00FF00u);
        QCOMPARE(s.GetPixel(32, 32), 0x123456u);
        QCOMPARE(s.GetPixel(33, 33), 0u);
        // Overlapping and partly outside: clipped, nothing written beyond the image.
        s.CopyRect(0, 0, 13, 13, 6, 6);
        // The source pixel (12, 12) is itself a target of this copy, fed from (6, 6). Finding
        // 0x123456 at (18, 18) shows that the source is read as it was before the copy.
        QCOMPARE(s.GetPixel(18, 18), 0x123456u);
        QCOMPARE(s.GetPixel(6, 6), 0x00FF00u);
        s.SetPixel(24, 32, 0xABCDEF);
        s.CopyRect(20, 20, 13, 13, 35, -5); // rows 25..32, columns 20..24 land
        QCOMPARE(s.GetPixel(35, 0), 0x00FF00u);
        QCOMPARE(s.GetPixel(39, 7), 0xABCDEFu);
        QCOMPARE(s.GetPixel(39, 8), 0u);
    }

    void textIsDrawnAndMeasured() {
        platform::ImageSurface s(200, 40);
        engine::Font f; // Arial 15 bold
        int w = s.TextWidth("QUOXEL", f);
        // The range is wide because the measured width depends on the fonts installed.
        QVERIFY(w > 30 && w < 120);
        QVERIFY(s.TextWidth("QUOXEL QUOXEL", f) > w);
        s.Text(10, 1, "QUOXEL", f, 0x0000DD);
        int red = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 200; ++x)
                if (s.GetPixel(x, y) != 0) {
                    QVERIFY(x >= 10 && x < 10 + w + 2);
                    // Smoothed glyph edges can be blends, so only pixels of the exact text colour
                    // count, and a minimum is enough.
                    if (s.GetPixel(x, y) == 0x0000DDu) ++red;
                }
        QVERIFY(red > 20);
    }

    void presentingCallsTheWindow() {
        platform::ImageSurface s(10, 10);
        int calls = 0;
        s.onPresent = [&] { ++calls; };
        s.Repaint();
        s.Flip();
        // Repaint and Flip both reach the callback, but only Flip is counted in flips.
        QCOMPARE(calls, 2);
        QCOMPARE(s.flips, 1);
    }

    // Qt Test pairs this table with surfaceSizeOption by the _data suffix and runs that slot once
    // per row.
    void surfaceSizeOption_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::newRow("default") << "800x600" << true << 800 << 600;
        QTest::newRow("capital X") << "1024X768" << true << 1024 << 768;
        QTest::newRow("zero") << "0x600" << false << 0 << 0;
        QTest::newRow("too large") << "9000x600" << false << 0 << 0;
        QTest::newRow("one number") << "800" << false << 0 << 0;
        QTest::newRow("negative") << "-800x600" << false << 0 << 0;
    }
    void surfaceSizeOption() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, w);
        QFETCH(int, h);
        int width = 0, height = 0;
        QCOMPARE(platform::ParseSurfaceSize(text, width, height), ok);
        QCOMPARE(width, w);
        QCOMPARE(height, h);
    }

    void paintItBlackDrawsThreeFrames() {
        QImage img(20, 12, QImage::Format_RGB32);
        img.fill(Qt::red);
        platform::PaintItBlack(img);
        const QRgb white = qRgb(255, 255, 255), black = qRgb(0, 0, 0);
        // Along the middle row from the left edge: rings 0, 1, 3 white, ring 2 and inside black.
        const QRgb expect[] = {white, white, black, white, black, black};
        // A pixel's ring is its distance to the nearest edge. The image is 12 rows high, so at row
        // 6 the bottom edge is 5 away and x = 0..5 meets rings 0 to 5.
        for (int x = 0; x < 6; ++x)
            QCOMPARE(img.pixel(x, 6), expect[x]);
        for (int x = 0; x < 6; ++x)
            QCOMPARE(img.pixel(19 - x, 6), expect[x]);
        for (int y = 0; y < 6; ++y)
            QCOMPARE(img.pixel(10, 11 - y), expect[y]);
        QCOMPARE(img.pixel(0, 0), white);
        QCOMPARE(img.pixel(3, 3), white);
        QCOMPARE(img.pixel(2, 2), black);
    }

    void codePageRoundTrip() {
        // 0x80 and 0x9F are control codes in Latin-1 but the euro sign and a capital Y with
        // diaeresis in Windows-1252, so these bytes tell the two apart.
        std::string bytes = "Ann \x80\xE9\x9F";
        QString text = platform::FromCodePage(bytes);
        QCOMPARE(text, QString::fromUtf8("Ann \u20AC\u00E9\u0178"));
        QCOMPARE(platform::ToCodePage(text), bytes);
        QCOMPARE(platform::ToCodePage(QString::fromUtf8("\u4E2D")), std::string("?"));
    }
};

QTEST_MAIN(SurfaceTest)
#include "surface_test.moc"
