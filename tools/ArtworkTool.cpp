// Builds the console's pictures from an icon theme and a table, and draws the pictures no theme
// has (message animations, glyphs such as the time edit's clock or the setting-state lamps).
//
//   ArtworkTool TABLE THEME_DIR OUT_DIR
//
// TABLE lines: key <tab> picture <tab> use. A key is an image index (a cell of the button image
// strips) or a bitmap name (capital letters, digits and "_"); a picture is an icon name of
// THEME_DIR (its 16x16 and 32x32 folders) or "draw:<glyph>". A key may stand once only. Writes
// into OUT_DIR: BMPIMGLIST.png (16 px cells) and BMPIMGLIST32.png (32 px cells) from the indexed
// lines, <name>.png for every named line (a theme icon at 16 px, a glyph at its own size), and
// ANIDLG_ERR/WRN/INF/ATT/QST.png (32 px frames side by side). Exits non-zero on any fault.
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTextStream>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <numbers>
#include <set>

namespace {

// One line of the table: a strip cell (Index >= 0) or a named bitmap (Name not empty).
struct TTableLine
{
    int Index;
    QString Name;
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
    std::set<QString> Keys;
    int LineNumber = 0;
    while (!Stream.atEnd()) {
        const QString Line = Stream.readLine();
        ++LineNumber;
        if (Line.trimmed().isEmpty() || Line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        // The build reads the names out of this table as a CMake list, which ";" would split.
        if (Line.contains(QLatin1Char(';'))) {
            return Fail(QStringLiteral("%1:%2: \";\" cannot stand in the table")
                            .arg(FileName)
                            .arg(LineNumber));
        }
        static const QRegularExpression NamePattern(QStringLiteral("^[A-Z][A-Z0-9_]*$"));
        const QStringList Columns = Line.split(QLatin1Char('\t'));
        const QString Key = Columns.value(0);
        bool IsIndex = false;
        const int Index = Key.toInt(&IsIndex);
        const bool IsName = !IsIndex && NamePattern.match(Key).hasMatch();
        if (Columns.size() < 2 || Columns[1].isEmpty()
            || !(IsName || (IsIndex && Index >= 0 && Index <= 4095))) {
            return Fail(QStringLiteral("%1:%2: bad line").arg(FileName).arg(LineNumber));
        }
        // The strips and the animations have names of their own.
        if (IsName
            && (Key.startsWith(QLatin1String("BMPIMGLIST"))
                || Key.startsWith(QLatin1String("ANIDLG_")))) {
            return Fail(QStringLiteral("%1:%2: %3 is the name of a strip")
                            .arg(FileName)
                            .arg(LineNumber)
                            .arg(Key));
        }
        // A second line of the same key would silently replace the first picture.
        if (!Keys.insert(IsIndex ? QString::number(Index) : Key).second) {
            return Fail(
                QStringLiteral("%1:%2: %3 is listed twice").arg(FileName).arg(LineNumber).arg(Key));
        }
        Lines.push_back({IsIndex ? Index : -1, IsName ? Key : QString(), Columns[1]});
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

// The glyphs draw at their own size; a strip cell scales them to its size.

// Strokes Path with round ends: a wide line of Edge under a narrower line of Colour.
void DrawStroke(QPainter& Painter, const QPainterPath& Path, const QColor& Edge, double EdgeWidth,
    const QColor& Colour, double Width)
{
    Painter.setRenderHint(QPainter::Antialiasing);
    Painter.setBrush(Qt::NoBrush);
    Painter.setPen(QPen(Edge, EdgeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    Painter.drawPath(Path);
    Painter.setPen(QPen(Colour, Width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    Painter.drawPath(Path);
}

// A green tick, 16 x 16.
void DrawCheck(QPainter& Painter)
{
    QPainterPath Path;
    Path.moveTo(2.5, 8.5);
    Path.lineTo(6.0, 12.0);
    Path.lineTo(13.5, 3.5);
    DrawStroke(Painter, Path, QColor(40, 90, 20), 3.6, QColor(115, 210, 22), 2.0);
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

// A grey star outline, 16 x 16.
void DrawStarOutline(QPainter& Painter)
{
    Painter.setRenderHint(QPainter::Antialiasing);
    Painter.setPen(QPen(QColor(136, 138, 133), 1.0));
    Painter.setBrush(QColor(238, 238, 236));
    Painter.drawPath(StarPath(8.0, 7.2, 3.2));
}

// Fills Path with a gradient from Light at its top to Dark at its bottom and outlines it with Edge:
// the look of the theme's coloured icons.
void DrawShape(QPainter& Painter, const QPainterPath& Path, const QColor& Light, const QColor& Dark,
    const QColor& Edge)
{
    Painter.setRenderHint(QPainter::Antialiasing);
    const QRectF Bounds = Path.boundingRect();
    QLinearGradient Fill(Bounds.topLeft(), Bounds.bottomLeft());
    Fill.setColorAt(0.0, Light);
    Fill.setColorAt(1.0, Dark);
    Painter.setBrush(Fill);
    Painter.setPen(QPen(Edge, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    Painter.drawPath(Path);
}

QPainterPath Polygon(std::initializer_list<QPointF> Points, bool Mirrored = false)
{
    QPolygonF Corners;
    for (const QPointF& Point : Points) {
        Corners << (Mirrored ? QPointF(16.0 - Point.x(), Point.y()) : Point);
    }
    QPainterPath Path;
    Path.addPolygon(Corners);
    Path.closeSubpath();
    return Path;
}

// Media-style state and action glyphs, 16 x 16, in the theme's green, orange, red and blue.
void DrawPlay(QPainter& Painter)
{
    DrawShape(Painter, Polygon({{4.5, 2.5}, {13.5, 8.0}, {4.5, 13.5}}), QColor(0x8a, 0xe2, 0x34),
        QColor(0x73, 0xd2, 0x16), QColor(0x4e, 0x9a, 0x06));
}

void DrawPause(QPainter& Painter)
{
    QPainterPath Bars;
    Bars.addRect(QRectF(3.5, 2.5, 3.0, 11.0));
    Bars.addRect(QRectF(9.5, 2.5, 3.0, 11.0));
    DrawShape(Painter, Bars, QColor(0xfc, 0xaf, 0x3e), QColor(0xf5, 0x79, 0x00),
        QColor(0xce, 0x5c, 0x00));
}

void DrawStop(QPainter& Painter)
{
    QPainterPath Square;
    Square.addRoundedRect(QRectF(2.5, 2.5, 11.0, 11.0), 1.5, 1.5);
    DrawShape(Painter, Square, QColor(0xef, 0x29, 0x29), QColor(0xcc, 0x00, 0x00),
        QColor(0xa4, 0x00, 0x00));
}

void DrawSeek(QPainter& Painter, bool Backward)
{
    const QPainterPath Arrows = Polygon({{1.5, 3.5}, {8.0, 8.0}, {1.5, 12.5}}, Backward)
        + Polygon({{8.0, 3.5}, {14.5, 8.0}, {8.0, 12.5}}, Backward);
    DrawShape(Painter, Arrows, QColor(0x72, 0x9f, 0xcf), QColor(0x34, 0x65, 0xa4),
        QColor(0x20, 0x4a, 0x87));
}

// A red power sign, 16 x 16.
void DrawPower(QPainter& Painter)
{
    QPainterPath Sign;
    const QRectF Ring(3.0, 3.5, 10.0, 10.0);
    Sign.arcMoveTo(Ring, 125.0);
    Sign.arcTo(Ring, 125.0, 290.0);
    Sign.moveTo(8.0, 2.0);
    Sign.lineTo(8.0, 8.0);
    DrawStroke(Painter, Sign, QColor(0xa4, 0x00, 0x00), 3.4, QColor(0xef, 0x29, 0x29), 1.8);
}

// A gold star of the outline star's shape, 16 x 16.
void DrawStar(QPainter& Painter)
{
    DrawShape(Painter, StarPath(8.0, 7.2, 3.2), QColor(0xfc, 0xe9, 0x4f), QColor(0xed, 0xd4, 0x00),
        QColor(0xc4, 0xa0, 0x00));
}

// A green signal light, 16 x 16.
void DrawGreenLight(QPainter& Painter)
{
    QPainterPath Disc;
    Disc.addEllipse(QPointF(8.0, 8.0), 5.5, 5.5);
    DrawShape(Painter, Disc, QColor(0x8a, 0xe2, 0x34), QColor(0x4e, 0x9a, 0x06),
        QColor(0x3a, 0x73, 0x04));
}

// The time edit's drop glyph: a clock face, 13 x 11.
void DrawClock(QPainter& Painter)
{
    Painter.setRenderHint(QPainter::Antialiasing);
    Painter.setPen(QPen(QColor(46, 52, 54), 1));
    Painter.setBrush(Qt::white);
    Painter.drawEllipse(QPointF(6.5, 5.5), 5, 5);
    Painter.drawLine(QPointF(6.5, 5.5), QPointF(6.5, 2));
    Painter.drawLine(QPointF(6.5, 5.5), QPointF(9, 5.5));
}

// Two stacked chevrons, 16 x 11, pointing down or up.
void DrawChevrons(QPainter& Painter, bool Down)
{
    Painter.setPen(QPen(Qt::black, 1));
    for (int Row = 0; Row < 2; ++Row) {
        for (int Step = 0; Step < 4; ++Step) {
            const int Y = Down ? 1 + Row * 5 + Step : 9 - Row * 5 - Step;
            Painter.drawLine(4 + Step, Y, 11 - Step, Y);
        }
    }
}

// A setting-state lamp: an 8 x 8 disc set pixel by pixel in three bands from its edge inwards
// (the rim, a one-pixel ring inside it, and the centre), so that it stays crisp at that size.
void DrawLamp(QPainter& Painter, const QColor& Rim, const QColor& Ring, const QColor& Centre)
{
    static const char* const Disc[8] = {"..####..", ".######.", "########", "########", "########",
        "########", ".######.", "..####.."};
    const auto Inside
        = [](int X, int Y) { return X >= 0 && Y >= 0 && X < 8 && Y < 8 && Disc[Y][X] == '#'; };
    const auto Touches = [](int X, int Y, const auto& Test) {
        return Test(X - 1, Y) || Test(X + 1, Y) || Test(X, Y - 1) || Test(X, Y + 1);
    };
    const auto OnRim = [&](int X, int Y) {
        return Inside(X, Y) && Touches(X, Y, [&](int NX, int NY) { return !Inside(NX, NY); });
    };
    for (int Y = 0; Y < 8; ++Y) {
        for (int X = 0; X < 8; ++X) {
            if (!Inside(X, Y)) {
                continue;
            }
            const QColor& Colour = OnRim(X, Y) ? Rim : Touches(X, Y, OnRim) ? Ring : Centre;
            Painter.fillRect(QRect(X, Y, 1, 1), Colour);
        }
    }
}

struct TGlyph
{
    const char* Name;
    QSize Size;
    std::function<void(QPainter&)> Draw;
};

const TGlyph* FindGlyph(const QString& Name)
{
    // Colours of Tango's palette.
    static const TGlyph Glyphs[] = {
        {"check", {16, 16}, DrawCheck},
        {"star", {16, 16}, DrawStar},
        {"star-outline", {16, 16}, DrawStarOutline},
        {"green-light", {16, 16}, DrawGreenLight},
        {"play", {16, 16}, DrawPlay},
        {"pause", {16, 16}, DrawPause},
        {"stop", {16, 16}, DrawStop},
        {"seek-backward", {16, 16}, [](QPainter& Painter) { DrawSeek(Painter, true); }},
        {"seek-forward", {16, 16}, [](QPainter& Painter) { DrawSeek(Painter, false); }},
        {"power", {16, 16}, DrawPower},
        {"clock", {13, 11}, DrawClock},
        {"chevrons-down", {16, 11}, [](QPainter& Painter) { DrawChevrons(Painter, true); }},
        {"chevrons-up", {16, 11}, [](QPainter& Painter) { DrawChevrons(Painter, false); }},
        {"lamp-disabled", {8, 8},
            [](QPainter& Painter) {
                DrawLamp(Painter, QColor(0xba, 0xbd, 0xb6), QColor(0xd3, 0xd7, 0xcf),
                    QColor(0xd3, 0xd7, 0xcf));
            }},
        {"lamp-different", {8, 8},
            [](QPainter& Painter) {
                DrawLamp(Painter, QColor(0x88, 0x8a, 0x85), QColor(0xba, 0xbd, 0xb6), Qt::white);
            }},
        {"lamp-equivalent", {8, 8},
            [](QPainter& Painter) {
                DrawLamp(Painter, Qt::black, QColor(0x55, 0x57, 0x53), QColor(0x55, 0x57, 0x53));
            }},
        {"lamp-changed", {8, 8},
            [](QPainter& Painter) {
                DrawLamp(Painter, Qt::black, QColor(0xa4, 0x00, 0x00), QColor(0xef, 0x29, 0x29));
            }},
    };
    for (const auto& Glyph : Glyphs) {
        if (Name == QLatin1String(Glyph.Name)) {
            return &Glyph;
        }
    }
    Fail(QStringLiteral("unknown glyph %1").arg(Name));
    return nullptr;
}

// Picture of a table line fitted into Target (centred, aspect kept for glyphs); Size picks the
// theme's folder.
bool DrawPicture(QPainter& Painter, const QString& Picture, const QString& ThemeDir, int Size,
    const QRect& Target)
{
    Painter.save();
    Painter.setClipRect(Target);
    bool Ok = true;
    if (Picture.startsWith(QLatin1String("draw:"))) {
        const TGlyph* Glyph = FindGlyph(Picture.mid(5));
        Ok = Glyph != nullptr;
        if (Ok) {
            const double Scale = std::min(double(Target.width()) / Glyph->Size.width(),
                double(Target.height()) / Glyph->Size.height());
            Painter.translate(Target.x() + (Target.width() - Glyph->Size.width() * Scale) / 2,
                Target.y() + (Target.height() - Glyph->Size.height() * Scale) / 2);
            Painter.scale(Scale, Scale);
            Glyph->Draw(Painter);
        }
    } else {
        const QString IconFile = FindIcon(ThemeDir, Size, Picture);
        const QImage Icon(IconFile);
        Ok = !IconFile.isEmpty() && !Icon.isNull();
        if (Ok) {
            Painter.drawImage(Target, Icon);
        } else {
            Fail(QStringLiteral("no %1 px icon %2 in %3").arg(Size).arg(Picture, ThemeDir));
        }
    }
    Painter.restore();
    return Ok;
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
        if (Line.Index >= 0
            && !DrawPicture(
                Painter, Line.Picture, ThemeDir, Size, QRect(Line.Index * Size, 0, Size, Size))) {
            return false;
        }
    }
    Painter.end();
    return Strip.save(FileName, "PNG") || Fail(QStringLiteral("cannot write %1").arg(FileName));
}

// A named line's bitmap: a theme icon at 16 px, a glyph at its own size.
bool WriteNamed(const TTableLine& Line, const QString& ThemeDir, const QDir& Out)
{
    const QString FileName = Out.filePath(Line.Name + QStringLiteral(".png"));
    QSize Size(16, 16);
    if (Line.Picture.startsWith(QLatin1String("draw:"))) {
        const TGlyph* Glyph = FindGlyph(Line.Picture.mid(5));
        if (Glyph == nullptr) {
            return false;
        }
        Size = Glyph->Size;
    }
    QImage Image(Size, QImage::Format_ARGB32_Premultiplied);
    Image.fill(Qt::transparent);
    QPainter Painter(&Image);
    const bool Drawn = DrawPicture(Painter, Line.Picture, ThemeDir, 16, Image.rect());
    Painter.end();
    return Drawn
        && (Image.save(FileName, "PNG") || Fail(QStringLiteral("cannot write %1").arg(FileName)));
}

// One frame of a message animation: a sign in a disc whose glow pulses over the frames.
void DrawAnimationFrame(
    QPainter& Painter, const QColor& Colour, const QString& Sign, int Frame, int Frames)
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
    for (const auto& Line : Lines) {
        Ok = Ok && (Line.Name.isEmpty() || WriteNamed(Line, ThemeDir, Out));
    }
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
            && WriteAnimation(
                Out.filePath(QString::fromUtf8(Animation.Name) + QStringLiteral(".png")),
                Animation.Colour, QString::fromUtf8(Animation.Sign));
    }
    return Ok ? 0 : 1;
}
