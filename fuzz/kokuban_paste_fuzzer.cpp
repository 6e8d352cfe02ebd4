// Pastes arbitrary clipboard text onto a small blackboard grid with every paste mode,
// selection and answer. The image and delete columns never change, the rows only
// grow when the user agrees, and every text column stays within its limit unless it
// held a longer text before.

#include "FuzzCheck.h"
#include "blackboard/KokubanClipboard.h"
#include "blackboard/KokubanGridData.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    TKokubanGridData grid;
    std::vector<TKokubanGridColumn> columns;
    for (int max : {3, 5, 8})
        columns.push_back({QStringLiteral("c"), std::make_unique<TMaxCountChecker>(1, max, ketValue, kftText,
                                                                                   QStringLiteral("f"))});
    grid.SetTitles(std::move(columns));
    grid.SetRowCount(5);
    grid.SetCellText(1, 2, QStringLiteral("ab"));
    grid.SetCellText(4, 3, QStringLiteral("/zu.jpg"));
    const TPasteMode mode = TPasteMode(data[0] % 3);
    const int left = 1 + data[1] % 4;
    const int top = 1 + data[2] % 5;
    const TGridRect selection{left, top, std::min(5, left + (data[3] >> 4) % 3), top + (data[3] & 0x0F) % 3};
    const std::uint8_t answers = data[3];
    int asked = 0;
    bool extendAgreed = false;
    const auto ask = [&](TPasteQuestion question, const TGridRect& block) {
        FUZZ_CHECK(block.Left >= 1 && block.Right <= grid.LastTextCol() && block.Top >= 1);
        const TPasteAnswer answer = TPasteAnswer((answers >> (2 * (asked++ % 4))) % 3);
        if (question == TPasteQuestion::ExtendRows && answer == TPasteAnswer::Yes)
            extendAgreed = true;
        return answer;
    };
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 4), qsizetype(size - 4));
    TKokubanPastePlanner(grid, ask).Paste(text, selection, mode);
    FUZZ_CHECK(grid.ColCount() == 6);
    FUZZ_CHECK(extendAgreed ? grid.RowCount() >= 5 : grid.RowCount() == 5);
    FUZZ_CHECK(grid.CellText(4, 3) == QStringLiteral("/zu.jpg"));
    for (int row = 1; row < grid.RowCount(); ++row) {
        FUZZ_CHECK(grid.CellText(5, row).isEmpty());
        for (int col = 1; col <= 3; ++col)
            FUZZ_CHECK(grid.ColumnChecker(col)->Check(grid.CellText(col, row)));
    }
    return 0;
}
