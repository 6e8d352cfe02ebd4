#pragma once
// Blackboard templates ("template.xml") and the template store: one folder per tablet
// app and blackboard type below the all-users folder, holding the template, its
// "revision", its PNG images and, once prepared, the composite JPEGs and "tmpl.ini".

#include "blackboard/KokubanTypes.h"
#include "platform/Exception.h"
#include "shell/AppTypes.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <array>
#include <memory>
#include <vector>

struct _xmlNode;

// Failures of the store operations (English texts).
TC_DECLARE_EXCEPTION(EKokubanTmplError, Exception);
// A template attribute that is missing or does not convert to the required type.
TC_DECLARE_EXCEPTION(EVariantTypeCastError, Exception);
// A template file that is not well-formed XML.
TC_DECLARE_EXCEPTION(EXmlParseError, Exception);

// One box (title or value) of a template field.
class TKokubanEntry {
public:
    explicit TKokubanEntry(const _xmlNode* node);

    TKokubanEntryType EntryType() const { return FEntryType; }
    bool Editable() const { return FEditable; }
    int MaxSize() const { return FMaxSize; }
    bool MlutiLine() const { return FMlutiLine; }
    int MaxLines() const { return FMaxLines; }
    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    TKokubanHorzAlign HorzAlign() const { return FHorzAlign; }
    TKokubanVertAlign VertAlign() const { return FVertAlign; }
    bool AdjustWidthByDate() const { return FAdjustWidthByDate; }

private:
    TKokubanEntryType FEntryType = ketUnknow;
    bool FEditable = false;
    int FMaxSize = 0;
    bool FMlutiLine = false;
    int FMaxLines = 0;
    int FLeft = 0;
    int FTop = 0;
    int FWidth = 0;
    int FHeight = 0;
    TKokubanHorzAlign FHorzAlign = khalLeft;
    TKokubanVertAlign FVertAlign = kvalCenter;
    bool FAdjustWidthByDate = false;
};

// One field of a template with its boxes, titles before values.
class TKokubanField {
public:
    explicit TKokubanField(const _xmlNode* node);

    const TKokubanEntry* Entrys(int Index) const { return FEntrys.at(size_t(Index)).get(); }
    int EntryCount() const { return int(FEntrys.size()); }
    int FieldIndex() const { return FFieldIndex; }
    TKokubanFieldType FieldType() const { return FFieldType; }
    const QString& FieldName() const { return FFieldName; }
    const QString& FieldTitle() const { return FFieldTitle; }
    const QString& FieldValue() const { return FFieldValue; }
    bool HasTitleEntry() const { return FHasTitleEntry; }
    bool HasValueEntry() const { return FHasValueEntry; }

    // "koujiName", "albumName", "company", "date", "text", "comment", "cals" without
    // regard to case; any other text is kftText.
    static TKokubanFieldType StrToFieldType(const QString& text);
    // The names above, "unknown" for kftUnknow.
    static QString FieldTypeToStr(TKokubanFieldType ft);

private:
    int FFieldIndex = 0;
    TKokubanFieldType FFieldType = kftUnknow;
    QString FFieldName;
    QString FFieldTitle;
    QString FFieldValue;
    std::vector<std::unique_ptr<TKokubanEntry>> FEntrys;
    bool FHasTitleEntry = false;
    bool FHasValueEntry = false;
};

class TKokubanTmpl {
public:
    // An empty template (no colours, no fields, version 1).
    explicit TKokubanTmpl(TTargetAppType tat = tatNone);
    // Reads the template file; the revision comes from "revision" beside it. Raises
    // EXmlParseError or EVariantTypeCastError on a bad file, EKokubanTmplError when it
    // cannot be read.
    TKokubanTmpl(TTargetAppType tat, const QString& XMLPath);
    // The installed template of that type of the app's store. A type without a
    // template file gives an empty template; a bad file raises as above. IsPad3 has
    // no effect.
    TKokubanTmpl(TTargetAppType tat, int KokubanType, bool IsPad3);

    // Replaces the template's content by the template document xml (any declared
    // encoding). The revision stays.
    void ReadXml(const QByteArray& xml);

    const TKokubanField* GetField(int Index) const { return FFields.at(size_t(Index)).get(); }
    const TKokubanField* Fields(int Index) const { return GetField(Index); }
    int FieldCount() const { return int(FFields.size()); }
    QString GetFrontImageUrl(TKokubanColor Color) const { return FFrontImageUrl[size_t(Color)]; }
    QString GetBackImageUrl(TKokubanColor Color) const { return FBackImageUrl[size_t(Color)]; }
    QString FrontImageUrl(TKokubanColor Color) const { return GetFrontImageUrl(Color); }
    QString BackImageUrl(TKokubanColor Color) const { return GetBackImageUrl(Color); }
    TTargetAppType TargetAppType() const { return FTargetAppType; }
    int TmplVersion() const { return FVersion; }
    int TmplRevision() const { return FRevision; }
    int KokubanType() const { return FType; }
    TKokubanColors SupportColors() const { return FSupportColors; }
    bool MamezuExists() const { return FMamezuExists; }
    int MamezuLeft() const { return FMamezuLeft; }
    int MamezuTop() const { return FMamezuTop; }
    int MamezuWidth() const { return FMamezuWidth; }
    int MamezuHeight() const { return FMamezuHeight; }

    // --- The store ---
    // The store root of the app at its installed version: "DekigataTmpls/<version>"
    // for tatDekigata, else "KokubanTmpls2/<version>", below the all-users folder.
    static QString GetTmplsRootDir(TTargetAppType tat);
    // The folder of one type (root/type) and its "template.xml".
    static QString GetTmplDir(TTargetAppType tat, int KokubanType);
    static QString GetTmplFilePath(TTargetAppType tat, int KokubanType);
    // The revision of a store folder from its "revision" file: decimal digits and
    // nothing else; missing, empty or anything else gives 0.
    static int ReadFolderRevision(const QString& AFolderPath);
    // Composite JPEG names of a colour: "<stem>.jpg", "<stem>_m.jpg", "<stem>_s.jpg".
    static QString CompositeImageName(TKokubanColor color);
    static QString MiddleImageName(TKokubanColor color);
    static QString ThumbnailImageName(TKokubanColor color);

    // The middle-size and small composites of a colour; a null image when the file is
    // missing. A file that does not decode raises EKokubanTmplError.
    static QImage GetKokubanMiddleImage(TTargetAppType tat, int KokubanType, TKokubanColor KokubanColor);
    static QImage GetKokubanThumbsnail(TTargetAppType tat, int KokubanType, TKokubanColor KokubanColor);

    // Copies one template folder into DestDirPath/<version>/<type>, replacing what
    // stood there; the folder appears only once it is complete (a failed copy leaves
    // the target as it was).
    static void CopyTmplsFile(TTargetAppType tat, int KokubanType, const QString& DestDirPath);

    // True when "tmpl.ini" marks the folder prepared at its current revision; never
    // raises.
    static bool IsInitializedFolder(const QString& AFolderPath);
    // Marks the folder prepared today at its current revision.
    static void SetInitializedFolder(const QString& AFolderPath);

private:
    TTargetAppType FTargetAppType = tatNone;
    int FVersion = 1;
    int FRevision = 0;
    int FType = 0;
    TKokubanColors FSupportColors;
    std::array<QString, KokubanColorCount> FFrontImageUrl;
    std::array<QString, KokubanColorCount> FBackImageUrl;
    std::vector<std::unique_ptr<TKokubanField>> FFields;
    bool FMamezuExists = false;
    int FMamezuLeft = 0;
    int FMamezuTop = 0;
    int FMamezuWidth = 0;
    int FMamezuHeight = 0;
};
