#pragma once
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>

#include <gtest/gtest.h>

// Whether Qt shows Shown, a tool tip or the text of a label in automatic format, as the plain
// text Text: Qt lays Shown out as markup when Qt::mightBeRichText takes it for markup, and then
// it must give back Text and hold nothing but text (no table, frame or image to lay out or load).
// The markup is only parsed here, never laid out, so a harmful one fails at once.
inline testing::AssertionResult ShownAsText(const QString& Shown, const QString& Text)
{
    QTextDocument Document;
    if (Qt::mightBeRichText(Shown))
        Document.setHtml(Shown);
    else
        Document.setPlainText(Shown);
    if (!Document.rootFrame()->childFrames().isEmpty())
        return testing::AssertionFailure() << "laid out with frames or tables";
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next())
        for (auto Fragment = Block.begin(); !Fragment.atEnd(); ++Fragment)
            if (Fragment.fragment().charFormat().isImageFormat())
                return testing::AssertionFailure() << "laid out with an image";
    if (Document.toPlainText() != Text)
        return testing::AssertionFailure()
            << "shows \"" << Document.toPlainText().toStdString() << "\"";
    return testing::AssertionSuccess();
}
