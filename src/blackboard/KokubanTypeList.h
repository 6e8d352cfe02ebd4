#pragma once
// A locked, sorted set of blackboard type ids: an installation's priority types and
// the types already prepared.

#include <QMutex>
#include <vector>

// Blackboard type ids.
using TKokubanTypes = std::vector<int>;

class TKokubanTypeList {
public:
    TKokubanTypeList() = default;
    TKokubanTypeList(const TKokubanTypeList&) = delete;
    TKokubanTypeList& operator=(const TKokubanTypeList&) = delete;

    // Inserts the id at its sorted place unless it is present.
    void Add(int type);
    // Add for each element, under one hold of the lock.
    void AddTypes(const TKokubanTypes& types);
    void Clear();
    bool HasKokubanType(int type) const;
    // The ids in ascending order.
    TKokubanTypes AllTypes() const;

private:
    void AddLocked(int type);

    mutable QMutex FLock;
    TKokubanTypes FList;
};
