// Report pages as one multi-page TIFF file.

#include "platform/report/report_tiff.h"

#include "platform/report/report_painter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryFile>
#include <cmath>
#include <cstdio>
#include <tiffio.h>

namespace tav {

QImage paintReportPageImage(const ReportPage &page, int dpi)
{
    // Page sizes are in points, 72 to the inch: at 200 dpi a page 595.3 points wide becomes 1654
    // pixels.
    const double k = dpi / 72.0;
    QImage image(int(std::lround(page.size.width() * k)), int(std::lround(page.size.height() * k)), QImage::Format_RGB32);
    const int dotsPerMeter = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    // A new QImage has undefined pixels, so the ground must be filled before painting.
    image.fill(Qt::white);
    QPainter painter(&image);
    paintReportPage(painter, page, k);
    // The painter must let go of the image before it is converted. Painting happens in RGB, and
    // only the finished page is turned to grey.
    painter.end();
    return image.convertToFormat(QImage::Format_Grayscale8);
}

namespace {

// Writes one directory: the tags first, since libtiff needs the layout before the first scanline,
// then the rows from the top. The compression is set before the predictor, which is a tag of the
// LZW codec, and the strip size comes last because it is worked out from the tags above.
bool writePage(TIFF *tiff, const QImage &image, int pageIndex, int pageCount)
{
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, std::uint32_t(image.width()));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, std::uint32_t(image.height()));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    // Matches the default dpi that writeReportTiff() paints with; a page painted at another dpi
    // would print at the wrong size.
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, float(kReportTiffDpi));
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, float(kReportTiffDpi));
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(tiff, TIFFTAG_PAGENUMBER, std::uint16_t(pageIndex), std::uint16_t(pageCount));
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
    for (int y = 0; y < image.height(); ++y) {
        // libtiff takes a non-const buffer but does not change it when it does not encode in place.
        if (TIFFWriteScanline(tiff, const_cast<uchar *>(image.constScanLine(y)), std::uint32_t(y), 0) < 0)
            return false;
    }
    // Closes this page's directory, so the next call's tags start a new one.
    return TIFFWriteDirectory(tiff) == 1;
}

}  // namespace

IoStatus writeReportTiff(const ReportDocument &document, const QString &path, const ReportPageRange &range)
{
    const std::vector<int> pages = range.pagesOf(document);
    if (pages.empty())
        return noPagesInRange();
    const QFileInfo target(path);
    // Made in the target's own folder, so that the rename stays within one file system and
    // replaces the old file in one step.
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    if (!temp.open())
        return IoStatus::failure(QStringLiteral("A fájl nem írható: %1 (%2)").arg(path, temp.errorString()));
    // Only the name is needed from here on; libtiff opens the file itself.
    temp.close();
    TIFFSetWarningHandler(nullptr);
    TIFF *tiff = TIFFOpen(QFile::encodeName(temp.fileName()).constData(), "w");
    if (!tiff)
        return IoStatus::failure(QStringLiteral("A fájl nem írható: %1").arg(path));
    bool ok = true;
    for (std::size_t i = 0; i < pages.size() && ok; ++i)
        ok = writePage(tiff, paintReportPageImage(document.pages[std::size_t(pages[i])]), int(i), int(pages.size()));
    // Closed after a failed page too, and before the rename, so that libtiff has written out what
    // it holds.
    TIFFClose(tiff);
    if (!ok)
        return IoStatus::failure(QStringLiteral("A TIFF fájl írása nem sikerült: %1").arg(path));
    if (std::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        return IoStatus::failure(QStringLiteral("A fájl nem írható: %1").arg(path));
    // Each earlier return leaves auto-remove on, which deletes the temporary file; after the
    // rename that name is gone.
    temp.setAutoRemove(false);
    return IoStatus::success();
}

}  // namespace tav
