// The analytics service's export: every event logged also goes, in batches, to an
// OpenTelemetry collector as OTLP/HTTP logs (JSON encoding, POST to the collector's
// /v1/logs address), so that any collector, and the stores behind it, take the game's events
// unchanged. Optional: without Start() nothing leaves the machine (the local JSON lines file
// is written either way).
//
// A log record per event: body and attribute "event.name" the event's name, "event.sequence"
// its number in this install (counting on across runs), one attribute per parameter (text,
// integer or double); timeUnixNano the wall clock's time in UTC. The resource names the game
// (service.name, service.version) and the install (service.instance.id, random, kept on disk).
//
// Delivery. Events collect in memory into a batch of ExportOptions::batchSize, which is
// written to the queue folder as one file (atomically, ready to post) when full or after
// collectDelay. Files are posted oldest first, one at a time, through the HTTP worker; a file
// leaves the folder when the collector answers 2xx, or when it refuses the batch as malformed
// (a 4xx other than 408 and 429: resending could never help), logged. Any other failure
// retries after a pause that doubles from retryMin to retryMax. The folder holds at most
// maxQueuedEvents events: beyond that the oldest batch files go, their events counted as
// dropped and logged. A kill loses at most the batch still collecting in memory; a batch that
// was posted but not yet answered when the game died is posted again at the next start (the
// collector may see it twice; the sequence numbers tell).
//
// Every call may come from any thread; the file and network work runs on the export's own
// worker and the HTTP worker, never on the caller's.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sdk/analytics/analytics.h"

namespace sdk {

struct ExportOptions {
    std::string url;       // e.g. "http://127.0.0.1:4318/v1/logs"
    std::string queueDir;  // the folder batches wait in (made when missing)
    size_t maxQueuedEvents = 20000;
    size_t batchSize = 200;
    std::chrono::milliseconds collectDelay{1000};
    std::chrono::milliseconds timeout{10000};
    std::chrono::milliseconds retryMin{1000};
    std::chrono::milliseconds retryMax{300000};
    std::string serviceName = "catwalk-crown";
    std::string serviceVersion;
};

// One exported event.
struct ExportRecord {
    int64_t timeUnixNano = 0;
    uint64_t sequence = 0;
    std::string name;
    std::vector<Parameter> parameters;
};

struct ExportStats {
    size_t queuedEvents = 0;     // in the folder and collecting
    size_t queuedFiles = 0;      // batch files in the folder
    uint64_t sentEvents = 0;     // taken by the collector in this run
    uint64_t droppedEvents = 0;  // dropped for want of room (counting on across runs)
};

class AnalyticsExport {
  public:
    // Starts exporting (stopping an earlier export first). Batches a previous run left in the
    // folder are sent first.
    static void Start(ExportOptions options);
    // Writes the collecting batch to the folder and stops; what is queued waits for the next
    // Start.
    static void Stop();
    static bool IsActive();

    // Queues one event (Analytics::LogEvent calls it). Cheap: the conversion runs on the worker.
    static void Add(std::string_view name, const std::vector<Parameter>& parameters);
    // Writes the collecting batch to the folder, then for up to `deliverFor` keeps sending while
    // the collector takes batches; returns when the folder is empty, a send failed or the time is
    // up. The game's quit gives it a moment, so a session's last events need no next launch.
    static void Flush(std::chrono::milliseconds deliverFor);
    static ExportStats Stats();
};

// The OTLP/HTTP JSON body of one batch.
std::string OtlpLogsJson(const std::vector<ExportRecord>& records, const ExportOptions& options,
                         const std::string& instanceId);

}  // namespace sdk
