// A host-name lookup for a caller that must stay responsive while it runs
// (the user-interface thread servicing its windows): the system's lookup
// blocks for as long as the name servers take, so it runs on a thread of its
// own and the caller waits for it in short slices with its pump between them.
#pragma once

#include <cstdint>
#include <functional>

// A blocking lookup in the form of QmtResolveAddress.
using QmtLookup = std::function<int(const char* host, int port, uint32_t* address)>;

// Whether host takes a name lookup: not empty, not dotted, and short
// enough to be looked up at all (what QmtResolveAddress answers at once).
bool QmtNeedsLookup(const char* host);

// QmtResolveAddress's answer for host. A name that needs a lookup is looked
// up by lookup (QmtResolveAddress when empty) on a thread of its own;
// keepWaiting runs before the wait and after every sliceMs of it. False from
// keepWaiting gives the lookup up: 0 at once, the thread finishes alone and
// its answer is dropped. Any other host is answered by QmtResolveAddress on
// the calling thread without calling keepWaiting or lookup.
int QmtResolveAddressWaiting(const char* host, int port, uint32_t* address,
                             const std::function<bool()>& keepWaiting, uint32_t sliceMs,
                             const QmtLookup& lookup = {});
