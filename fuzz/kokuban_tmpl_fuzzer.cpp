// Reads arbitrary bytes as a blackboard template document. Any input must end in a
// template or in one of the reader's own exceptions.

#include "blackboard/KokubanTmpl.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TKokubanTmpl tmpl(tatNormal);
    try {
        tmpl.ReadXml(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const Exception&) {
        return 0;
    }
    // Touch everything that was read.
    qint64 sum = tmpl.TmplVersion() + tmpl.KokubanType() + tmpl.MamezuLeft() + tmpl.MamezuHeight();
    for (TKokubanColor c : AllKokubanColors)
        sum += tmpl.FrontImageUrl(c).size() + tmpl.BackImageUrl(c).size() + tmpl.SupportColors().Contains(c);
    for (int i = 0; i < tmpl.FieldCount(); ++i) {
        const TKokubanField* f = tmpl.GetField(i);
        sum += f->FieldIndex() + f->FieldType() + f->FieldName().size() + f->FieldTitle().size();
        for (int j = 0; j < f->EntryCount(); ++j)
            sum += f->Entrys(j)->Left() + f->Entrys(j)->HorzAlign() + f->Entrys(j)->VertAlign();
        if (i > 0 && tmpl.GetField(i - 1)->FieldIndex() > f->FieldIndex())
            __builtin_trap();  // fields must come sorted
    }
    static volatile qint64 sink;
    sink = sum;
    return 0;
}
