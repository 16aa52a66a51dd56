#pragma once

// The object interfaces of the drawing engine. Only their identity and derivation are fixed here;
// objects are held through std::shared_ptr.

class IMapObject
{
public:
    static constexpr const char* IID = "{FA605332-BFF4-4A1C-A010-4D0F66555173}";
    virtual ~IMapObject() = default;
};

// A non-visual map object: palettes, styles, link tables.
class INVObject : public IMapObject
{
public:
    static constexpr const char* IID = "{BB3688C1-8A5A-11D5-ACB7-004F4E05D24B}";
};

class IObjPalette : public INVObject
{
public:
    static constexpr const char* IID = "{7622F9EC-F007-4636-B36D-245A6150D121}";
};

class IObjStyles : public INVObject
{
public:
    static constexpr const char* IID = "{F1C0CD54-C956-4F2E-914E-084A02316030}";
};

class IObjLinkTable : public INVObject
{
public:
    static constexpr const char* IID = "{6AC08E58-E619-4A69-A7BF-016A88A582B9}";
};
