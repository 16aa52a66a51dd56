#pragma once
#include "ui/controls/TSelfContainedBrowser.h"

// The browser of the server's version list, a document from outside: it shows the text it is
// given through VersionListHtml and loads nothing else (TSelfContainedBrowser). Main thread.
class TVersionListViewer : public TSelfContainedBrowser
{
    Q_OBJECT
public:
    explicit TVersionListViewer(QWidget* Parent = nullptr);

    // Shows Html as VersionListHtml makes it safe to lay out (the caller bounds its size).
    void ShowText(const QString& Html);
};
