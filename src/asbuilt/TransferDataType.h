#pragma once
// What a measurement transfer sends to the as-built tablet app.

enum TTransferDataType {
    tdtNone,
    tdtData,     // the as-built data only
    tdtKokuban,  // the data with its as-built blackboards
};
