// Builds the console's pictures: the button image strips from an icon theme and a table of image
// indices, and the pictures no theme has (message animations, the time edit's clock, the
// more/less chevrons), drawn here.
//
//   ArtworkTool TABLE THEME_DIR OUT_DIR
//
// TABLE lines: index <tab> picture <tab> use; a picture is an icon name of THEME_DIR (its 16x16
// and 32x32 folders) or "draw:<glyph>". Writes into OUT_DIR: BMPIMGLIST.png (16 px cells),
// BMPIMGLIST32.png (32 px cells), ANIDLG_ERR/WRN/INF/ATT/QST.png (32 px frames side by side),
// TIMEEDIT.png (13 x 11), MORE.png and LESS.png (16 x 11), and the theme's 16 px pictures of the
// browser's header menu: TEXTALIGNLEFT/RIGHT/CENTER.png and UNDO.png. Exits non-zero on any fault.
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <numbers>

namespace {

struct TTableLine
{
    int Index;
    QString Picture;
};

bool Fail(const QString& Message)
{
    std::fprintf(stderr, "ArtworkTool: %s\n", qPrintable(Message));
    return false;
}

bool ReadTable(const QString& FileName, std::vector<TTableLine>& Lines)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return Fail(QStringLiteral("cannot read %1").arg(FileName));
    }
    QTextStream Stream(&File);
    int LineNumber = 0;
    while (!Stream.atEnd()) {
        const QString Line = Stream.readLine();
        ++LineNumber;
        if (Line.trimmed().isEmpty() || Line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        const QStringList Columns = Line.split(QLatin1Char('\t'));
        bool Ok = false;
        const int Index = Columns.value(0).toInt(&Ok);
        if (Columns.size() < 2 || !Ok || Index < 0 || Index > 4095 || Columns[1].isEmpty()) {
            return Fail(QStringLiteral("%1:%2: bad line").arg(FileName).arg(LineNumber));
        }
        Lines.push_back({Index, Columns[1]});
    }
    return true;
}

// The icon's file in the theme's folder of that size; of several (one per category) the first by
// path, so that every build picks the same one.
QString FindIcon(const QString& ThemeDir, int Size, const QString& Name)
{
    QDirIterator Files(QStringLiteral("%1/%2x%2").arg(ThemeDir).arg(Size),
        {Name + QStringLiteral(".png")}, QDir::Files, QDirIterator::Subdirectories);
    QStringList Found;
    while (Files.hasNext()) {
        Found << Files.next();
    }
    Found.sort();
    return Found.value(0);
}

// A green tick.
void DrawCheck(QPainter& Painter, int Size)
{
    const double Unit = Size / 16.0;
    QPainterPath Path;
    Path.moveTo(2.5 * Unit, 8.5 * Unit);
    Path.lineTo(6.0 * Unit, 12.0 * Unit);
    Path.lineTo(13.5 * Unit, 3.5 * Unit);
    Painter.setPen(QPen(QColor(40, 90, 20), 3.6 * Unit, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    Painter.drawPath(Path);
    Painter.setPen(QPen(QColor(115, 210, 22), 2.0 * Unit, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    Painter.drawPath(Path);
}

QPainterPath StarPath(double Centre, double Outer, double Inner)
{
    QPainterPath Path;
    for (int Point = 0; Point < 10; ++Point) {
        const double Radius = Point % 2 == 0 ? Outer : Inner;
        const double Angle = -std::numbers::pi / 2 + Point * std::numbers::pi / 5;
        const QPointF At(Centre + Radius * std::cos(Angle), Centre + Radius * std::sin(Angle));
        Point == 0 ? Path.moveTo(At) : Path.lineTo(At);
    }
    Path.closeSubpath();
    return Path;
}

void DrawStarOutline(QPainter& Painter, int Size)
{
    Painter.setPen(QPen(QColor(136, 138, 133), Size / 16.0));
    Painter.setBrush(QColor(238, 238, 236));
    Painter.drawPath(StarPath(Size / 2.0, Size * 0.45, Size * 0.2));
}

bool DrawGlyph(QPainter& Painter, int Size, const QString& Glyph)
{
    Painter.setRenderHint(QPainter::Antialiasing);
    if (Glyph == QLatin1String("check")) {
        DrawCheck(Painter, Size);
    } else if (Glyph == QLatin1String("star-outline")) {
        DrawStarOutline(Painter, Size);
    } else {
        return Fail(QStringLiteral("unknown glyph %1").arg(Glyph));
    }
    return true;
}

bool WriteStrip(const std::vector<TTableLine>& Lines, const QString& ThemeDir, int Size,
    const QString& FileName)
{
    int Count = 0;
    for (const auto& Line : Lines) {
        Count = std::max(Count, Line.Index + 1);
    }
    QImage Strip(Count * Size, Size, QImage::Format_ARGB32_Premultiplied);
    Strip.fill(Qt::transparent);
    QPainter Painter(&Strip);
    for (const auto& Line : Lines) {
        Painter.save();
        Painter.translate(Line.Index * Size, 0);
        Painter.setClipRect(0, 0, Size, Size);
        if (Line.Picture.startsWith(QLatin1String("draw:"))) {
            if (!DrawGlyph(Painter, Size, Line.Picture.mid(5))) {
                return false;
            }
        } else {
            const QString IconFile = FindIcon(ThemeDir, Size, Line.Picture);
            QImage Icon(IconFile);
            if (IconFile.isEmpty() || Icon.isNull()) {
                return Fail(QStringLiteral("no %1 px icon %2 in %3").arg(Size).arg(Line.Picture, ThemeDir));
            }
            Painter.drawImage(QRect(0, 0, Size, Size), Icon);
        }
        Painter.restore();
    }
    Painter.end();
    return Strip.save(FileName, "PNG") || Fail(QStringLiteral("cannot write %1").arg(FileName));
}

// One frame of a message animation: a sign in a disc whose glow pulses over the frames.
void DrawAnimationFrame(QPainter& Painter, const QColor& Colour, const QString& Sign, int Frame,
    int Frames)
{
    Painter.setRenderHint(QPainter::Antialiasing);
    const double Phase = std::sin(Frame * 2 * std::numbers::pi / Frames);
    const double Glow = 13.5 + 1.5 * Phase;
    QRadialGradient Halo(16, 16, Glow + 2);
    Halo.setColorAt(0.7, QColor(Colour.red(), Colour.green(), Colour.blue(), 110));
    Halo.setColorAt(1.0, Qt::transparent);
    Painter.setPen(Qt::NoPen);
    Painter.setBrush(Halo);
    Painter.drawEllipse(QPointF(16, 16), Glow + 2, Glow + 2);
    QRadialGradient Disc(12, 11, 16);
    Disc.setColorAt(0.0, Colour.lighter(160));
    Disc.setColorAt(1.0, Colour.darker(120));
    Painter.setBrush(Disc);
    Painter.setPen(QPen(Colour.darker(170), 1));
    Painter.drawEllipse(QPointF(16, 16), 12, 12);
    QFont Font(QStringLiteral("DejaVu Sans"));
    Font.setBold(true);
    Font.setPixelSize(18);
    Painter.setFont(Font);
    Painter.setPen(Qt::white);
    Painter.drawText(QRectF(4, 4, 24, 24), Qt::AlignCenter, Sign);
}

bool WriteAnimation(const QString& FileName, const QColor& Colour, const QString& Sign)
{
    constexpr int Frames = 12;
    QImage Strip(Frames * 32, 32, QImage::Format_ARGB32_Premultiplied);
    Strip.fill(Qt::transparent);
    QPainter Painter(&Strip);
    for (int Frame = 0; Frame < Frames; ++Frame) {
        Painter.save();
        Painter.translate(Frame * 32, 0);
        DrawAnimationFrame(Painter, Colour, Sign, Frame, Frames);
        Painter.restore();
    }
    Painter.end();
    return Strip.save(FileName, "PNG") || Fail(QStringLiteral("cannot write %1").arg(FileName));
}

// The time edit's drop glyph: a clock face, 13 x 11.
bool WriteClock(const QString& FileName)
{
    QImage Clock(13, 11, QImage::Format_ARGB32_Premultiplied);
    Clock.fill(Qt::transparent);
    QPainter Painter(&Clock);
    Painter.setRenderHint(QPainter::Antialiasing);
    Painter.setPen(QPen(QColor(46, 52, 54), 1));
    Painter.setBrush(Qt::white);
    Painter.drawEllipse(QPointF(6.5, 5.5), 5, 5);
    Painter.drawLine(QPointF(6.5, 5.5), QPointF(6.5, 2));
    Painter.drawLine(QPointF(6.5, 5.5), QPointF(9, 5.5));
    Painter.end();
    return Clock.save(FileName, "PNG") || Fail(QStringLiteral("cannot write %1").arg(FileName));
}

// Two stacked chevrons, 16 x 11, pointing down (MORE) or up (LESS).
bool WriteChevrons(const QString& FileName, bool Down)
{
    QImage Image(16, 11, QImage::Format_ARGB32_Premultiplied);
    Image.fill(Qt::transparent);
    QPainter Painter(&Image);
    Painter.setPen(QPen(Qt::black, 1));
    for (int Row = 0; Row < 2; ++Row) {
        for (int Step = 0; Step < 4; ++Step) {
            const int Y = Down ? 1 + Row * 5 + Step : 9 - Row * 5 - Step;
            Painter.drawLine(4 + Step, Y, 11 - Step, Y);
        }
    }
    Painter.end();
    return Image.save(FileName, "PNG") || Fail(QStringLiteral("cannot write %1").arg(FileName));
}

}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication Application(argc, argv);
    const QStringList Arguments = QGuiApplication::arguments();
    if (Arguments.size() != 4) {
        std::fprintf(stderr, "usage: ArtworkTool TABLE THEME_DIR OUT_DIR\n");
        return 2;
    }
    const QString& ThemeDir = Arguments[2];
    const QDir Out(Arguments[3]);
    std::vector<TTableLine> Lines;
    bool Ok = ReadTable(Arguments[1], Lines) && QDir().mkpath(Out.path())
        && WriteStrip(Lines, ThemeDir, 16, Out.filePath(QStringLiteral("BMPIMGLIST.png")))
        && WriteStrip(Lines, ThemeDir, 32, Out.filePath(QStringLiteral("BMPIMGLIST32.png")));
    const struct
    {
        const char* Name;
        QColor Colour;
        const char* Sign;
    } Animations[] = {
        {"ANIDLG_ERR", QColor(204, 0, 0), "\u00D7"},
        {"ANIDLG_WRN", QColor(237, 162, 0), "!"},
        {"ANIDLG_INF", QColor(52, 101, 164), "i"},
        {"ANIDLG_ATT", QColor(117, 80, 123), "!"},
        {"ANIDLG_QST", QColor(78, 154, 6), "?"},
    };
    for (const auto& Animation : Animations) {
        Ok = Ok
            && WriteAnimation(Out.filePath(QString::fromUtf8(Animation.Name) + QStringLiteral(".png")),
                Animation.Colour, QString::fromUtf8(Animation.Sign));
    }
    const struct
    {
        const char* Name;
        const char* Icon;
    } Copies[] = {
        {"TEXTALIGNLEFT", "format-justify-left"},
        {"TEXTALIGNRIGHT", "format-justify-right"},
        {"TEXTALIGNCENTER", "format-justify-center"},
        {"UNDO", "edit-undo"},
    };
    for (const auto& Copy : Copies) {
        const QString Source = FindIcon(ThemeDir, 16, QString::fromUtf8(Copy.Icon));
        const QString Target = Out.filePath(QString::fromUtf8(Copy.Name) + QStringLiteral(".png"));
        QImage Picture(Source);
        Ok = Ok && (!Picture.isNull() || Fail(QStringLiteral("no icon %1").arg(QString::fromUtf8(Copy.Icon))))
            && (Picture.save(Target, "PNG") || Fail(QStringLiteral("cannot write %1").arg(Target)));
    }
    Ok = Ok && WriteClock(Out.filePath(QStringLiteral("TIMEEDIT.png")))
        && WriteChevrons(Out.filePath(QStringLiteral("MORE.png")), true)
        && WriteChevrons(Out.filePath(QStringLiteral("LESS.png")), false);
    return Ok ? 0 : 1;
}
