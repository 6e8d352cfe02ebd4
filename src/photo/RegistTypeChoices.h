#pragma once
// What the registration-type pages offer for a standard: the 営繕 standards, the
// general building standard and every other standard name the album levels
// differently, so the pages show other pictures, captions and level labels, and the
// preview's extra level stops earlier for 営繕 under organisation-info sorting.

#include "photo/AlbumRegistNode.h"

#include <QString>
#include <vector>

enum TRegistKoujiType { rktNormal, rktEizen, rktKentiku };

// 営繕 first, then the general building standard, else normal.
TRegistKoujiType RegistKoujiTypeOf(int referenceNumber);

// The types the organisation-info page offers: three for 営繕, four otherwise.
std::vector<TAlbumRegistType2> OfferedRegistTypes(TRegistKoujiType rkt);
// The picture (without "_N" / "_S") and the caption of a type's button; empty for a
// type that the standard does not offer.
QString RegistTypeImage(TRegistKoujiType rkt, TAlbumRegistType2 type);
QString RegistTypeCaption(TRegistKoujiType rkt, TAlbumRegistType2 type);
// The confirmation page's pictures: the earlier type, and the change picture.
QString SameRegistTypeImage(TRegistKoujiType rkt, TAlbumRegistType2 type);
QString ChangeRegistTypeImage(TRegistKoujiType rkt);

// The preview's level label of a displayed level (1..4); empty when there is none.
QString LevelLabelImage(TRegistKoujiType rkt, int level);
// Whether the preview can add one more level to that type.
bool CanIncAlbumRegistType(TAlbumRegistKind kind, TRegistKoujiType rkt, TAlbumRegistType2 type);
