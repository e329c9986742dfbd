/*
 * Turns the ad records into JSON and ties notification names to observer handlers. The name table
 * and the dispatch both expand ZELK_AD_NOTIFICATIONS, so one entry added there gives a name, a
 * handler and a dispatch branch together. AnalyticsReportOf builds on ReportOf and flattens the
 * optional error and revenue parts into one record.
 */
#include "zelk/ads/ad_events.h"

#include <any>

#include <nlohmann/json.hpp>

namespace zelk {

std::string AdErrorInfo::ToJson() const {
    return nlohmann::json{
        {"Code", Code}, {"Message", Message}, {"AdLoadFailureInfo", AdLoadFailureInfo}}
        .dump();
}

std::string AdRevenueInfo::ToJson() const {
    return nlohmann::json{{"AdPlatform", AdPlatform}, {"AdSource", AdSource},
                          {"AdUnitName", AdUnitName}, {"AdFormat", AdFormat},
                          {"Value", Value},           {"Currency", Currency},
                          {"Placement", Placement},   {"RevenuePrecision", RevenuePrecision}}
        .dump();
}

const std::vector<std::string_view>& IAdsManagerObserver::AllEvents() {
    static const std::vector<std::string_view> names = {
#define ZELK_AD_EVENT_ENTRY(name) Events::name,
        ZELK_AD_NOTIFICATIONS(ZELK_AD_EVENT_ENTRY)
#undef ZELK_AD_EVENT_ENTRY
    };
    return names;
}

bool IAdsManagerObserver::HandleNotification(std::string_view handlerName,
                                             const Notification& notification) {
// The name is matched as text and the handler called virtually, so "OnInterAdClosed" reaches the
// observer's own override; a name outside the list falls through to false.
#define ZELK_AD_DISPATCH(name)  \
    if (handlerName == #name) { \
        name(notification);     \
        return true;            \
    }
    ZELK_AD_NOTIFICATIONS(ZELK_AD_DISPATCH)
#undef ZELK_AD_DISPATCH
    return false;
}

const AdReportInfo* ReportOf(const Notification& notification) {
    // The pointer form of any_cast gives null on another type instead of throwing. The result
    // points into the notification and must not outlive it.
    return std::any_cast<AdReportInfo>(&notification.data);
}

std::optional<AdAnalyticsReport> AnalyticsReportOf(const Notification& notification) {
    const AdReportInfo* info = ReportOf(notification);
    if (!info) return std::nullopt;
    AdAnalyticsReport report;
    report.adUnitId = info->adUnitId;
    if (info->errorInfo) {
        report.errorCode = info->errorInfo->Code;
        report.errorMessage = info->errorInfo->Message;
    }
    if (const std::optional<AdRevenueInfo>& revenue = info->adRevenueInfo) {
        report.adPlatform = revenue->AdPlatform;
        report.adSource = revenue->AdSource;
        report.adUnitName = revenue->AdUnitName;
        report.adFormat = revenue->AdFormat;
        report.value = revenue->Value;
        report.currency = revenue->Currency;
    }
    return report;
}

}  // namespace zelk
