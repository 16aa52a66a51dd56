#pragma once
#include <QString>

#include <functional>

class QWidget;

// One picture of the gallery: Make builds a top-level widget in the state to be shown (a dialog is
// built and filled, never executed); the gallery shows it, lets it paint, saves it as
// <Name>.png and deletes it.
struct TGalleryShot
{
    QString Name;
    std::function<QWidget*()> Make;
};

// Adds a shot to the gallery; used through GALLERY_SHOT at namespace scope.
bool RegisterGalleryShot(const QString& Name, std::function<QWidget*()> Make);

#define GALLERY_CONCAT_INNER(A, B) A##B
#define GALLERY_CONCAT(A, B) GALLERY_CONCAT_INNER(A, B)
// GALLERY_SHOT("FileName", [] { return new QWidget; });
#define GALLERY_SHOT(Name, Make) \
    static const bool GALLERY_CONCAT(GalleryShot, __LINE__) = RegisterGalleryShot(QStringLiteral(Name), Make)
