#pragma once
// The natural order of file paths used where template images and files are listed:
// by folder, then numeric names by their value before the other names, then extension.

#include <QString>
#include <QStringList>

class TFilePathSort {
public:
    // One path taken apart for the comparison.
    struct TPathItem {
        QString FPath;  // as passed in
        QString FDir;   // its folder, without a trailing delimiter except for a root
        QString FName;  // the file name without extension
        QString FExt;   // the extension with its point
        bool FIsNumber = false;
        int FNumber = 0;

        explicit TPathItem(const QString& path);
    };

    // Sorts the paths in place: folders without regard to case; in one folder, names
    // that are whole numbers (leading blanks, a sign, "$" hexadecimal) by value first,
    // then the others without regard to case; then the extension without regard to
    // case; the path itself last, so that every two different paths have one order.
    static void SortPath(QStringList& filePaths);

    // The comparison SortPath uses: negative, 0 or positive.
    static int Compare(const TPathItem& a, const TPathItem& b);
};
