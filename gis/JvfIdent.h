#pragma once
#include <QString>

// The identification of an exported data set: its owner, administrator, operator, statutory
// operator and editor.
struct TDTMObjID
{
    bool PlatneProVse = false;  // valid for every object
    QString IDVlastnika;
    QString IDSpravce;
    QString IDProvozovatele;
    QString IDProvozovateleZeZakona;
    QString IDEditora;
};

// The identification used when none is given; its editor is the program's vendor.
extern const TDTMObjID DefaultDTMObjID;
