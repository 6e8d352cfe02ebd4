#pragma once
// The first menu's update check and server notices over the program's own pieces:
// the update worker (through TAppUpdaterHost) and the notice list of the last reply.

#include "app/FirstMenuServices.h"

#include <memory>

std::shared_ptr<IUpdateCheck> AppUpdateCheck();
std::shared_ptr<INoticeSource> ServerNotices();
