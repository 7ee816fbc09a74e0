// One socket's membership of one channel, shared by the hub's sources. The topic, join ref
// and owner never change after the join; the identity and the presence meta change under the
// hub's mutex.
#pragma once

#include <boost/json.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "realtime/access.hpp"
#include "realtime/change.hpp"
#include "realtime/hub.hpp"

namespace orvanta::realtime {

struct Hub::Member {
    std::weak_ptr<Session> session;
    Session* owner = nullptr;  // the registry's key, valid while registered
    Vsn vsn = Vsn::v1;
    std::string topic;
    std::string join_ref;
    Identity identity;
    bool self = false;      // broadcasts come back to their sender
    bool ack = false;       // broadcasts are acknowledged
    bool presence = false;  // follows presence_state and presence_diff
    std::string presence_key;
    std::optional<boost::json::object> meta;  // tracked presence, with its phx_ref
    std::vector<Subscription> subs;
};

}  // namespace orvanta::realtime
