/*
 * Keeps a list of channels and future notifications in memory and mirrors it to one JSON file, so
 * a later run can deliver what an earlier one scheduled. The constructor loads the file, and
 * changes pass through Changed, which saves at once or leaves the save to the outermost
 * DeferWrites. Delivery is driven from outside: DeliverDue gets the current time and a show
 * function, takes the due entries off the list, saves, then shows them. Texts are cut to the size
 * limit on both loading and adding.
 */
#include "sdk/notifications/local_notifications.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "engine/platform/platform.h"

namespace sdk {

namespace {

// A schedule of kMaxPending notifications with texts of kMaxTextBytes is well under this.
constexpr size_t kMaxFileBytes = size_t(4) << 20;

std::string Bounded(std::string_view text) {
    if (text.size() <= NotificationSchedule::kMaxTextBytes) return std::string(text);
    // Cut at a character's start, never inside a UTF-8 sequence.
    size_t end = NotificationSchedule::kMaxTextBytes;
    // The byte at `end` is the first one dropped; while it is a continuation byte (10xxxxxx), the
    // cut would split a character. With a limit of N and a three-byte character starting at N-1,
    // the byte at N is a continuation, so `end` steps back to N-1 and the whole character goes.
    // The index is in range because the text is longer than the limit here.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return std::string(text.substr(0, end));
}

// A missing key or a value of another type is a failure, but an overlong string is not: it is
// shortened and accepted.
bool ReadString(const nlohmann::json& object, const char* key, std::string& out) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return false;
    out = Bounded(it->get_ref<const std::string&>());
    return true;
}

// The range is inclusive, and `out` is already overwritten when a value outside it is refused. An
// unsigned number too large for int64_t turns negative in the conversion, so a lower bound of 0 or
// more refuses it too.
bool ReadInt(const nlohmann::json& object, const char* key, int64_t lo, int64_t hi, int64_t& out) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer()) return false;
    out = it->get<int64_t>();
    return out >= lo && out <= hi;
}

// The channels and notifications of a schedule file's document; false when it is not one.
bool ParseSchedule(const nlohmann::json& doc, std::vector<NotificationChannel>& channels,
                   std::vector<ScheduledNotification>& pending, int& nextId) {
    // The first bad entry refuses the whole document. By then `channels` and `pending` may hold
    // the entries before it, so the caller has to clear them on false; `nextId` is set only on
    // success.
    if (!doc.is_object()) return false;
    int64_t next = 0;
    if (!ReadInt(doc, "nextId", 1, INT_MAX, next)) return false;
    auto ch = doc.find("channels");
    auto pe = doc.find("pending");
    if (ch == doc.end() || !ch->is_array() || ch->size() > NotificationSchedule::kMaxChannels)
        return false;
    if (pe == doc.end() || !pe->is_array() || pe->size() > NotificationSchedule::kMaxPending)
        return false;
    for (const nlohmann::json& c : *ch) {
        NotificationChannel channel;
        int64_t importance = 0;
        if (!c.is_object() || !ReadString(c, "id", channel.id) ||
            !ReadString(c, "name", channel.name) ||
            !ReadString(c, "description", channel.description) ||
            !ReadInt(c, "importance", 0, 5, importance))
            return false;
        channel.importance = static_cast<int>(importance);
        channels.push_back(std::move(channel));
    }
    for (const nlohmann::json& p : *pe) {
        ScheduledNotification s;
        int64_t id = 0, ticks = 0;
        // An id has to be below the saved counter, or a later notification could be given the same
        // one. With nextId 1 the range is 1 to 0, so a document with any pending entry is refused.
        if (!p.is_object() || !ReadInt(p, "id", 1, next - 1, id) ||
            !ReadString(p, "channel", s.channelId) ||
            !ReadString(p, "title", s.notification.title) ||
            !ReadString(p, "text", s.notification.text) ||
            !ReadString(p, "smallIcon", s.notification.smallIcon) ||
            !ReadString(p, "largeIcon", s.notification.largeIcon) ||
            !ReadInt(p, "fireTicks", 0, INT64_MAX, ticks))
            return false;
        s.id = static_cast<int>(id);
        s.notification.fireTime = {ticks};
        pending.push_back(std::move(s));
    }
    nextId = static_cast<int>(next);
    return true;
}

}  // namespace

NotificationSchedule::NotificationSchedule(std::string path) : path_(std::move(path)) {
    Read();
}

// The path is worked out on each call, and a different one replaces the schedule with one read
// from the new place. A reference kept from before such a change is then dangling, so call this
// again rather than store the result.
NotificationSchedule& NotificationSchedule::Default() {
    static std::unique_ptr<NotificationSchedule> schedule;
    const std::string path = engine::DataPath(kFileName);
    if (!schedule || schedule->path() != path)
        schedule = std::make_unique<NotificationSchedule>(path);
    return *schedule;
}

void NotificationSchedule::Read() {
    // With no file yet the schedule stays as constructed and nothing is written until the first
    // change.
    if (!engine::PathExists(path_)) return;
    std::string why;
    std::optional<std::string> text = engine::ReadFile(path_, kMaxFileBytes, &why);
    if (text) {
        nlohmann::json doc = engine::ParseJson(*text, &why);
        if (!doc.is_discarded()) {
            if (ParseSchedule(doc, channels_, pending_, nextId_)) return;
            why = "not a notification schedule";
        }
    }
    // Parsing may have stopped halfway, so its partial lists are dropped before starting again
    // from id 1.
    channels_.clear();
    pending_.clear();
    nextId_ = 1;
    // This has to come before the Write below, which puts a new file at the same path.
    const std::string aside = engine::KeepAside(path_);
    engine::LogError("NotificationSchedule: ", path_, " ", why, "; kept as ",
                     aside.empty() ? "nothing (it could not be moved)" : aside,
                     ", the schedule starts empty");
    Write();
}

// Call this after the lists are altered, since it may save them immediately. While a DeferWrites
// is alive it only marks the schedule dirty.
void NotificationSchedule::Changed() {
    dirty_ = true;
    if (deferred_ == 0) Write();
}

// The keys and value types have to match what ParseSchedule requires: a key left out here would
// make the next load refuse the file.
void NotificationSchedule::Write() {
    dirty_ = false;
    nlohmann::json channels = nlohmann::json::array();
    for (const NotificationChannel& c : channels_)
        channels.push_back({{"id", c.id},
                            {"name", c.name},
                            {"description", c.description},
                            {"importance", c.importance}});
    nlohmann::json pending = nlohmann::json::array();
    for (const ScheduledNotification& s : pending_)
        pending.push_back({{"id", s.id},
                           {"channel", s.channelId},
                           {"title", s.notification.title},
                           {"text", s.notification.text},
                           {"smallIcon", s.notification.smallIcon},
                           {"largeIcon", s.notification.largeIcon},
                           {"fireTicks", s.notification.fireTime.ticks},
                           // For a person reading the file; the ticks are what is read back.
                           {"fireTime", s.notification.fireTime.ToString()}});
    nlohmann::json doc = {{"nextId", nextId_}, {"channels", channels}, {"pending", pending}};
    engine::WriteFileAtomic(path_, doc.dump(1));
}

void NotificationSchedule::RegisterChannel(const NotificationChannel& channel) {
    NotificationChannel bounded{Bounded(channel.id), Bounded(channel.name),
                                Bounded(channel.description), std::clamp(channel.importance, 0, 5)};
    // The shortened id is compared, as that is the form stored. A known id is replaced in place,
    // which works even when the list is full.
    for (NotificationChannel& c : channels_) {
        if (c.id != bounded.id) continue;
        c = std::move(bounded);
        Changed();
        return;
    }
    if (channels_.size() >= kMaxChannels) {
        engine::LogWarning("NotificationSchedule: channel ", bounded.id,
                           " refused: the schedule already has ", kMaxChannels, " channels");
        return;
    }
    channels_.push_back(std::move(bounded));
    Changed();
}

// The pointer leads into the channel list, so registering another channel can invalidate it.
const NotificationChannel* NotificationSchedule::FindChannel(std::string_view id) const {
    for (const NotificationChannel& c : channels_)
        if (c.id == id) return &c;
    return nullptr;
}

// Returns the new id, or -1 with nothing changed when the channel is unknown, the list is full or
// the ids have run out. A fire time already past is accepted and falls due at the next DeliverDue.
int NotificationSchedule::SendNotification(const LocalNotification& notification,
                                           std::string_view channelId) {
    if (!FindChannel(channelId)) {
        engine::LogWarning("NotificationSchedule: no channel ", channelId,
                           "; the notification is not scheduled");
        return -1;
    }
    if (pending_.size() >= kMaxPending || nextId_ == INT_MAX) {
        engine::LogWarning("NotificationSchedule: the schedule is full (", pending_.size(),
                           " pending); \"", notification.title, "\" is not scheduled");
        return -1;
    }
    ScheduledNotification s;
    // The counter is saved with the schedule and cancelling does not lower it, so an id is not
    // handed out again after its notification is gone.
    s.id = nextId_++;
    s.channelId = std::string(channelId);
    s.notification = {Bounded(notification.title), Bounded(notification.text),
                      Bounded(notification.smallIcon), Bounded(notification.largeIcon),
                      notification.fireTime};
    pending_.push_back(std::move(s));
    Changed();
    return pending_.back().id;
}

// An unknown id, such as one already delivered, is ignored without a save.
void NotificationSchedule::CancelNotification(int id) {
    auto it = std::find_if(pending_.begin(), pending_.end(),
                           [id](const ScheduledNotification& s) { return s.id == id; });
    if (it == pending_.end()) return;
    pending_.erase(it);
    Changed();
}

DeliveryReport NotificationSchedule::DeliverDue(engine::DateTime now, const ShowFn& show) {
    DeliveryReport report;
    std::vector<ScheduledNotification> due;
    // Entries still in the future move to the front in their old order; one whose time equals
    // `now` counts as due. The tail is moved into `due` before it is erased.
    auto keep = std::stable_partition(
        pending_.begin(), pending_.end(),
        [now](const ScheduledNotification& s) { return s.notification.fireTime > now; });
    due.assign(std::make_move_iterator(keep), std::make_move_iterator(pending_.end()));
    pending_.erase(keep, pending_.end());
    report.due = static_cast<int>(due.size());
    report.pending = static_cast<int>(pending_.size());
    if (due.empty()) return report;
    // Written before anything shows: a delivery cut short never shows the same one twice.
    Write();

    // Oldest first, with equal times kept in scheduling order, so the last element gives the
    // newest fire time.
    std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) {
        return a.notification.fireTime < b.notification.fireTime;
    });
    const engine::DateTime newest = due.back().notification.fireTime;
    for (const ScheduledNotification& s : due) {
        const bool late = now.SecondsSince(s.notification.fireTime) > kMissedAfterSeconds;
        // Of a late backlog only the newest is shown. If three are all late with fire times 10, 20
        // and 20, the first counts as missed and both at 20 are shown, since the comparison is
        // strict. One that is not late is shown whatever its place.
        if (late && s.notification.fireTime < newest) {
            ++report.missed;
            continue;
        }
        const NotificationChannel* channel = FindChannel(s.channelId);
        // A notification whose channel is not in the list is still shown, under its channel id as
        // the name and with importance 3.
        const NotificationChannel none{s.channelId, s.channelId, "", 3};
        // When `show` returns false the entry counts as neither shown nor missed, and it is not
        // tried again because it has already left the schedule.
        if (show(s, channel ? *channel : none)) ++report.shown;
    }
    return report;
}

NotificationSchedule::DeferWrites::DeferWrites(NotificationSchedule& schedule)
    : schedule_(schedule) {
    // A count rather than a flag, so these objects can nest.
    ++schedule_.deferred_;
}

NotificationSchedule::DeferWrites::~DeferWrites() {
    // Only the last one to go saves, and only if a change is still unsaved; a DeliverDue in
    // between may have written it already. The schedule has to outlive this object.
    if (--schedule_.deferred_ == 0 && schedule_.dirty_) schedule_.Write();
}

}  // namespace sdk
