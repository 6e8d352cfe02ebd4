#pragma once
// Exports the data of chosen file books through the client's get-dekigata-data, loads
// each book's document from the DekigataData.json written and checks the stations and
// symbols: the job fails when a book has a blank or duplicate station name or symbol,
// and the four flags (the union of the books') stay readable for the owner's message.

#include "asbuilt/CustomPellaroCliThread.h"
#include "blackboard/DekigataFileBook.h"

#include <memory>
#include <vector>

class TDekigataDataImporter : public TCustomPellaroCliThread {
public:
    TC_DECLARE_EXCEPTION(EInnerError, Exception);

    explicit TDekigataDataImporter(QObject* owner);
    ~TDekigataDataImporter() override;

    int ConstructionId() const { return FConstructionId; }
    void SetConstructionId(int value) { FConstructionId = value; }
    const std::vector<std::shared_ptr<TDekigataFileBook>>& DekigataFileBookArray() const { return FFileBookArray; }
    void SetDekigataFileBookArray(std::vector<std::shared_ptr<TDekigataFileBook>> value)
    {
        FFileBookArray = std::move(value);
    }

    bool HasBlankSymbolData() const { return FHasBlankSymbolData; }
    bool HasDuplicateSymbolData() const { return FHasDuplicateSymbolData; }
    bool HasBlankStationName() const { return FHasBlankStationName; }
    bool HasDuplicateStationName() const { return FHasDuplicateStationName; }

protected:
    void DoExecute() override;
    QString LogTag() const override { return QStringLiteral("TDekigataDataImporter"); }

private:
    int FConstructionId = 0;
    std::vector<std::shared_ptr<TDekigataFileBook>> FFileBookArray;
    bool FHasBlankSymbolData = false;
    bool FHasDuplicateSymbolData = false;
    bool FHasBlankStationName = false;
    bool FHasDuplicateStationName = false;
};
