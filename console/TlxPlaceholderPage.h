#pragma once
#include "console/TlxBaseSetupFrame.h"

// A page whose content the console does not have yet: it keeps the page's class name and caption
// in the navigation and says that the page is not available.
class TlxPlaceholderPage : public TlxBaseSetupFrame
{
    Q_OBJECT
public:
    TlxPlaceholderPage(QString ClassName, QString Caption, QWidget* Owner = nullptr);

    QString ClassName() const override { return FClassName; }
    QString Caption() const override { return FCaption; }

private:
    QString FClassName;
    QString FCaption;
};
