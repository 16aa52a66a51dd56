#pragma once
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QImage>
#include <QStringList>
#include <QWidget>

#include <sys/stat.h>

// A version list that points at local things a viewer must never open: a red picture and a style
// sheet that paints text red (by path and by file URL), a device without end and a FIFO that no
// one writes (either would stall the viewer for good).
class THostileDocument
{
public:
    explicit THostileDocument(const TScratchDir& Scratch)
    {
        const QString Picture = Scratch.File(QStringLiteral("red.png"));
        QImage Red(40, 30, QImage::Format_RGB32);
        Red.fill(Qt::red);
        Red.save(Picture);
        const QString Style = Scratch.File(QStringLiteral("red.css"));
        QFile Css(Style);
        if (Css.open(QIODevice::WriteOnly))
            Css.write("p { color: #ff0000; background-color: #ff0000; }");
        const QString Fifo = Scratch.File(QStringLiteral("fifo"));
        ::mkfifo(Fifo.toLocal8Bit().constData(), 0600);
        const QStringList Pictures {Picture, QUrl::fromLocalFile(Picture).toString(),
            QStringLiteral("/dev/zero"), Fifo};
        const QStringList Styles {Style, QUrl::fromLocalFile(Style).toString(),
            QStringLiteral("/dev/zero"), Fifo};
        Html = QStringLiteral("<html><head>");
        for (const QString& Sheet : Styles)
            Html += QStringLiteral("<link rel=\"stylesheet\" href=\"%1\">").arg(Sheet);
        Html += QStringLiteral("</head><body><p>Aplikační server 4.10.3</p>");
        for (const QString& Source : Pictures)
            Html += QStringLiteral("<img src=\"%1\">").arg(Source);
        Html += QStringLiteral("<a href=\"%1\">odkaz</a></body></html>")
                    .arg(QUrl::fromLocalFile(Style).toString());
    }

    // Whether Widget, drawn now, shows any pure red pixel (of the picture or the style sheet).
    static bool ShowsRed(QWidget& Widget)
    {
        const QImage Picture = Widget.grab().toImage();
        for (int Y = 0; Y < Picture.height(); ++Y) {
            for (int X = 0; X < Picture.width(); ++X) {
                if ((Picture.pixel(X, Y) & 0xffffff) == 0xff0000)
                    return true;
            }
        }
        return false;
    }

    QString Html;
};
