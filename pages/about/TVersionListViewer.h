#pragma once
#include <QTextBrowser>

// A browser for a document that comes from outside (the server's version list): it shows the
// text it is given and loads nothing else. Every resource the document asks for (images, style
// sheets, anything) is answered with an empty resource of its own, never by Qt's own loader, so
// that no local file, device or pipe is opened; links and navigation (setSource, backward,
// reload) change nothing. Runs no scripts. Main thread.
class TVersionListViewer : public QTextBrowser
{
    Q_OBJECT
public:
    explicit TVersionListViewer(QWidget* Parent = nullptr);

    // Shows Html as VersionListHtml makes it safe to lay out (the caller bounds its size).
    void ShowText(const QString& Html);

    // An image resource is one transparent pixel, any other resource empty bytes.
    QVariant loadResource(int Type, const QUrl& Name) override;

protected:
    void doSetSource(const QUrl& Name, QTextDocument::ResourceType Type) override;
};
