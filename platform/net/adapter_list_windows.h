#pragma once

#include <winsock2.h>
// After winsock2.h, which it needs first.
#include <iphlpapi.h>

#include "platform/net/adapter_snapshot.h"

// Both tables of the snapshot from the adapter list GetAdaptersAddresses gives (AF_INET). An
// adapter without IPv4 (index 0) has no entry in the adapter-info table.
AdapterSnapshot_tag SnapshotFromAdapterList(const IP_ADAPTER_ADDRESSES* first);
