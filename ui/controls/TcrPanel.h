#pragma once
#include <QWidget>

// The console's group frame: a one-pixel frame in the controls' frame colour with a bold caption
// set into its top line; without a caption a plain framed bar (the dialogs' button bars). Its
// colour and font follow the parent until they are set. Main thread only.
class TcrPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TcrPanel(QWidget* Parent = nullptr);
    explicit TcrPanel(const QString& Caption, QWidget* Parent = nullptr);

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& Value);
    // The caption's font: the panel's font in bold until it is set.
    QFont CaptionFont() const;
    void SetCaptionFont(const QFont& Value);
    // Fill colour: the parent's until set.
    QColor Color() const;
    void SetColor(const QColor& Value);

    // The frame, and the rectangle the caption is drawn into, for the current caption and font.
    QRect FrameRect() const;
    QRect CaptionRect() const;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    QString FCaption;
    QFont FCaptionFont;
    bool FCaptionFontSet = false;
    QColor FColor;
};
