#pragma once
#include <QTextBrowser>

// A text browser for a document that holds outside text: it shows the text it is given and loads
// nothing by itself. Every resource the document asks for (an image, a style sheet, anything) is
// answered by loadResource, here with an empty resource, and never by Qt's own loader, so that no
// local file, device or pipe is opened; links and navigation (setSource, backward, reload) change
// nothing. Runs no scripts. Main thread.
class TSelfContainedBrowser : public QTextBrowser
{
    Q_OBJECT

public:
    explicit TSelfContainedBrowser(QWidget* Parent = nullptr);

    // EmptyResource(Type); a browser that serves resources of its own answers the rest so.
    QVariant loadResource(int Type, const QUrl& Name) override;

    // An image resource is one transparent pixel, any other resource empty bytes: never an
    // invalid value, on which the document would load the name itself.
    static QVariant EmptyResource(int Type);

protected:
    void doSetSource(const QUrl& Name, QTextDocument::ResourceType Type) override;
};
