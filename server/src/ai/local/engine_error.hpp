// The one error type of the local engine: a request it cannot read, or a command it cannot do
// without a language model. Endpoints map `invalid_request` to 400 and `unsupported` to 501.
#pragma once

#include <boost/outcome/result.hpp>
#include <string>

namespace orvanta::ai::local {

struct engine_error {
    enum class kind { invalid_request, unsupported };
    kind what = kind::invalid_request;
    std::string message;  // French, shown to the user as the failure's description
};

template <class T>
using engine_result =
    boost::outcome_v2::result<T, engine_error, boost::outcome_v2::policy::terminate>;

}  // namespace orvanta::ai::local
