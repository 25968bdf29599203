/*
 * Checks printed PDF files through the pdfinfo, pdftotext, pdftoppm and zbarimg programs, each run
 * as a child process, and finds the files a cups-pdf queue writes by reading its configured output
 * folders; waitForNew and removeNew compare those folders against a listing taken before printing.
 */
#include "pdf_tools.h"

#include <QColor>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <pwd.h>
#include <unistd.h>

#include "core/common/colour_number.h"

namespace pdftools
{

QByteArray run(const QString& program, const QStringList& args, bool* ok)
{
    QProcess p;
    p.start(program, args);
    // A run that takes over a minute, crashes or exits non-zero counts as failed and its stderr
    // goes to the warning log; whatever it wrote to stdout is still returned.
    const bool fine =
        p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!fine)
        qWarning() << program << args << p.readAllStandardError();
    if (ok)
        *ok = fine;
    return p.readAllStandardOutput();
}

int pages(const QString& pdf)
{
    bool ok = false;
    const QByteArray info = run(QStringLiteral("pdfinfo"), {pdf}, &ok);
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    // -1 when pdfinfo fails or prints no page count.
    return ok && m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString pageSize(const QString& pdf)
{
    bool ok = false;
    const QByteArray info = run(QStringLiteral("pdfinfo"), {pdf}, &ok);
    const auto m =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+ x [\\d.]+) pts")).match(info);
    // The two sizes in points as pdfinfo prints them, such as "612 x 792"; empty on failure.
    return ok && m.hasMatch() ? m.captured(1) : QString();
}

QString text(const QString& pdf)
{
    return QString::fromUtf8(run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}));
}

QImage renderPage(const QString& pdf, int page, int dpi)
{
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    bool ok = false;
    // -f and -l both name the page, so one page is rendered, and -singlefile names the file
    // prefix.png with no page number added.
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QString::number(page),
         QStringLiteral("-l"), QString::number(page), QStringLiteral("-png"),
         QStringLiteral("-singlefile"), pdf, prefix},
        &ok);
    // Converted to RGB32 so every pixel reads as one QRgb whatever format the PNG had; the
    // temporary folder goes away only after the image is loaded.
    return ok ? QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32)
              : QImage();
}

QStringList barcodes(const QString& pdf, int page)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("page.png"));
    if (!renderPage(pdf, page, 300).save(png))
        return {};
    // zbarimg exits 4 when the page holds no symbol: that is an answer, not a failure.
    QProcess p;
    p.start(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"), png});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return {};
    QStringList out;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        if (!line.isEmpty())
            out << QString::fromUtf8(line);
    }
    // Sorted, so a test compares the codes without depending on the order zbarimg finds them in.
    out.sort();
    return out;
}

QList<Word> words(const QString& pdf, int page)
{
    QStringList args{QStringLiteral("-bbox")};
    // A page of 0 or less reads every page.
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
             << QString::number(page);
    args << pdf << QStringLiteral("-");
    const QString html = QString::fromUtf8(run(QStringLiteral("pdftotext"), args));
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">"
        "([^<]*)</word>"));
    QList<Word> out;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        // Capture 5 is the word's text as pdftotext writes it; captures 1 to 4 give the corners
        // xMin,yMin and xMax,yMax.
        out.append(Word{m.captured(5),
                        QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                               QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return out;
}

QRect inkBox(const QImage& page)
{
    QRect box;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            // Any pixel darker than grey level 160 counts as ink; a page with none gives an empty
            // QRect, and dark pixels at (10,5) and (20,8) give a box from x 10 to 20 and y 5 to 8.
            if (qGray(page.pixel(x, y)) < 160)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

bool near(QRgb pixel, int colour, int tolerance)
{
    const QColor want = colourFromNumber(colour);
    // Each channel must differ by less than the tolerance: with tolerance 10, a red of 200 against
    // a wanted 210 fails and 201 passes.
    return qAbs(qRed(pixel) - want.red()) < tolerance &&
           qAbs(qGreen(pixel) - want.green()) < tolerance &&
           qAbs(qBlue(pixel) - want.blue()) < tolerance;
}

} // namespace pdftools

namespace cupspdf
{

bool queueExists()
{
    return !QPrinterInfo::printerInfo(Queue).isNull();
}

QStringList folders()
{
    const passwd* pw = getpwuid(getuid());
    // The home directory comes from the password database, or from Qt's home path when the user
    // has no entry.
    const QString home = pw ? QString::fromLocal8Bit(pw->pw_dir) : QDir::homePath();
    // The cups-pdf defaults, used when the configuration file is missing or does not set them.
    QString out = QStringLiteral("${HOME}/PDF");
    QString anonymous = QStringLiteral("/var/spool/cups-pdf/ANONYMOUS");
    QFile conf(QStringLiteral("/etc/cups/cups-pdf.conf"));
    if (conf.open(QIODevice::ReadOnly)) {
        static const QRegularExpression setting(QStringLiteral("^(Out|AnonDirName)\\s+(\\S+)"));
        while (!conf.atEnd()) {
            // Only lines that start with Out or AnonDirName after trimming count, and a later one
            // replaces an earlier one.
            const auto m = setting.match(QString::fromLocal8Bit(conf.readLine()).trimmed());
            if (m.hasMatch())
                (m.captured(1) == QLatin1String("Out") ? out : anonymous) = m.captured(2);
        }
    }
    // ${HOME} and ${USER} are expanded in the output folder only, not in the anonymous one.
    out.replace(QStringLiteral("${HOME}"), home);
    out.replace(QStringLiteral("${USER}"), QString::fromLocal8Bit(pw ? pw->pw_name : ""));
    return {out, anonymous};
}

QStringList files()
{
    QStringList out;
    const QStringList dirs = folders();
    for (const QString& folder : dirs) {
        const QFileInfoList infos =
            QDir(folder).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files);
        for (const QFileInfo& info : infos)
            out << info.absoluteFilePath();
    }
    return out;
}

QStringList waitForNew(const QStringList& before, int count)
{
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        // Each pass, every half second for up to a minute, collects the files not in before; once
        // at least count are there and each has pages it returns them all, which can be more than
        // count, and an empty list after the minute.
        QStringList fresh;
        const QStringList now = files();
        for (const QString& f : now) {
            if (!before.contains(f))
                fresh << f;
        }
        // A file cups-pdf is still writing has no readable page count yet.
        if (fresh.size() >= count && std::all_of(fresh.begin(), fresh.end(), [](const QString& f) {
                return pdftools::pages(f) > 0;
            }))
            return fresh;
        QTest::qWait(500);
    }
    return {};
}

void removeNew(const QStringList& before)
{
    const QStringList now = files();
    for (const QString& f : now) {
        if (!before.contains(f))
            QFile::remove(f);
    }
}

} // namespace cupspdf
