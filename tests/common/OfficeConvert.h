#pragma once

// LibreOffice converting a file, as the tests that check what it makes of our documents use it.

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <QUrl>

// The only fonts LibreOffice may use in the tests: those of the packages scripts/install-deps
// installs (fonts-dejavu-core, and fonts-opensymbol that LibreOffice itself depends on). A font it
// finds besides them takes the place of the templates' Arial or Times New Roman (Liberation's
// metric twins, URW's Nimbus) and wraps lines elsewhere, so the printed text would depend on the
// machine. The italic faces of DejaVu come with fonts-dejavu-extra and are left out with it: italic
// text is slanted from the upright face, as on a machine that has only these packages.
inline const QStringList& OfficeFontFiles()
{
    static const QStringList files = [] {
        const QString dejavu = QStringLiteral("/usr/share/fonts/truetype/dejavu/");
        QStringList f;
        for (const char* name : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSerif.ttf",
                                 "DejaVuSerif-Bold.ttf", "DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf"})
            f << dejavu + QLatin1String(name);
        f << QStringLiteral("/usr/share/fonts/truetype/libreoffice/opens___.ttf");
        return f;
    }();
    return files;
}

// A fontconfig setup in work/fontconfig that offers LibreOffice the fonts above and nothing else,
// with a cache of its own. Its rules are the ones a fresh install turns on (fontconfig's stock rules
// and those of the two font packages), which map the templates' fonts to DejaVu; the rules other
// font packages bring, and the user's and the machine's own settings (which may add folders), are not
// read.
// The file's path, or empty (with a warning naming the file) when one of the fonts is missing.
inline QString OfficeFontConfig(const QString& work)
{
    const QString dir = work + QStringLiteral("/fontconfig");
    const QString conf = dir + QStringLiteral("/fonts.conf");
    if (QFile::exists(conf))
        return conf;
    const auto xml = [](const QString& s) {
        return s.toHtmlEscaped();
    };
    QStringList folders;
    QString accept;
    for (const QString& font : OfficeFontFiles()) {
        if (!QFile::exists(font)) {
            qWarning().noquote() << "The font" << font
                                 << "is missing: run scripts/install-deps before the LibreOffice tests";
            return QString();
        }
        folders << QFileInfo(font).absolutePath();
        accept += QStringLiteral("      <glob>%1</glob>\n").arg(xml(font));
    }
    folders.removeDuplicates();
    QString dirs;
    for (const QString& folder : folders)
        dirs += QStringLiteral("  <dir>%1</dir>\n").arg(xml(folder));
    // Sorted by name, as fontconfig reads conf.d; each is found where its package keeps it.
    QString rules;
    for (const char* name : {"10-hinting-slight.conf",
                             "10-scale-bitmap-fonts.conf",
                             "10-yes-antialias.conf",
                             "11-lcdfilter-default.conf",
                             "20-unhint-small-dejavu-lgc-sans-mono.conf",
                             "20-unhint-small-dejavu-lgc-sans.conf",
                             "20-unhint-small-dejavu-lgc-serif.conf",
                             "20-unhint-small-dejavu-sans-mono.conf",
                             "20-unhint-small-dejavu-sans.conf",
                             "20-unhint-small-dejavu-serif.conf",
                             "20-unhint-small-vera.conf",
                             "30-metric-aliases.conf",
                             "30-opensymbol.conf",
                             "40-nonlatin.conf",
                             "45-generic.conf",
                             "45-latin.conf",
                             "48-spacing.conf",
                             "49-sansserif.conf",
                             "57-dejavu-sans-mono.conf",
                             "57-dejavu-sans.conf",
                             "57-dejavu-serif.conf",
                             "58-dejavu-lgc-sans-mono.conf",
                             "58-dejavu-lgc-sans.conf",
                             "58-dejavu-lgc-serif.conf",
                             "60-generic.conf",
                             "60-latin.conf",
                             "65-fonts-persian.conf",
                             "65-nonlatin.conf",
                             "69-unifont.conf",
                             "70-no-bitmaps.conf",
                             "80-delicious.conf",
                             "90-synthetic.conf"}) {
        for (const char* avail : {"/usr/share/fontconfig/conf.avail/", "/etc/fonts/conf.avail/"}) {
            const QString rule = QLatin1String(avail) + QLatin1String(name);
            if (QFile::exists(rule)) {
                rules += QStringLiteral("  <include>%1</include>\n").arg(xml(rule));
                break;
            }
        }
    }
    QDir().mkpath(dir + QStringLiteral("/cache"));
    QSaveFile f(conf);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write(QStringLiteral("<?xml version=\"1.0\"?>\n"
                           "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                           "<fontconfig>\n%1"
                           "  <cachedir>%2</cachedir>\n"
                           "  <selectfont>\n"
                           "    <acceptfont>\n%3    </acceptfont>\n"
                           "    <rejectfont>\n      <glob>*</glob>\n    </rejectfont>\n"
                           "  </selectfont>\n%4"
                           "</fontconfig>\n")
                .arg(dirs, xml(dir + QStringLiteral("/cache")), accept, rules)
                .toUtf8());
    return f.commit() ? conf : QString();
}

// Converts a file with the given filter ("pdf", "txt:Text (encoded):UTF8", ...) into work/out,
// with a private profile in work/profile so that tests can run side by side, and only the fonts
// above. The converted file's path, or empty when LibreOffice made none in time.
inline QString OfficeConvert(const QString& work, const QString& file, const QString& filter)
{
    const QString fonts = OfficeFontConfig(work);
    if (fonts.isEmpty())
        return QString();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FONTCONFIG_FILE"), fonts);
    env.remove(QStringLiteral("FONTCONFIG_PATH"));
    env.remove(QStringLiteral("FONTCONFIG_SYSROOT"));
    const QString profile = QUrl::fromLocalFile(work + QStringLiteral("/profile")).toString();
    const QString outDir = work + QStringLiteral("/out");
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("soffice"),
            {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
             QStringLiteral("--norestore"), QStringLiteral("--convert-to"), filter,
             QStringLiteral("--outdir"), outDir, file});
    if (!p.waitForFinished(240000))
        return QString();
    const QString ext = filter.section(QLatin1Char(':'), 0, 0);
    const QString out =
        outDir + QLatin1Char('/') + QFileInfo(file).completeBaseName() + QLatin1Char('.') + ext;
    return QFile::exists(out) ? out : QString();
}

// The seconds LibreOffice takes to save the file again as RTF, for the benchmarks; its first start
// sets up the profile and is not counted.
inline double OfficeResaveSeconds(const QString& work, const QString& file)
{
    OfficeConvert(work, file, QStringLiteral("txt:Text (encoded):UTF8"));
    QElapsedTimer t;
    t.start();
    OfficeConvert(work, file, QStringLiteral("rtf:Rich Text Format"));
    return double(t.nsecsElapsed()) / 1e9;
}
