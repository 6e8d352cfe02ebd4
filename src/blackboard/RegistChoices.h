#pragma once
// The choices of the blackboard registration wizard's first pages.

// Whether the blackboards go to a partner system's file instead of the tablets.
enum TTCIMUse { tcimUnknown, tcimNotUse, tcimUse };
