#pragma once
// The local database store: open it with init_db, then call the operations of the headers
// below with the pool. Every operation is synchronous and throws store::Error with the text
// to show; run them on the blocking pool.
#include "app/store/audit_log.h"
#include "app/store/cloud_profiles.h"
#include "app/store/db_location.h"
#include "app/store/error.h"
#include "app/store/governance_records.h"
#include "app/store/monitor_records.h"
#include "app/store/notification_channels.h"
#include "app/store/policies.h"
#include "app/store/proxy_profiles.h"
#include "app/store/scan_results.h"
#include "app/store/scan_rules.h"
#include "app/store/settings.h"
#include "app/store/store_pool.h"
#include "app/store/uuid.h"
