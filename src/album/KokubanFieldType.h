#pragma once
// The kinds of a blackboard field. The blackboards and the photo information that a
// tablet writes into each photo share them.

enum TKokubanFieldType { kftUnknow, kftKoujiName, kftAlbumName, kftCompany, kftDate, kftText, kftComment, kftCals };
