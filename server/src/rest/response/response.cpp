// Status codes and headers of REST answers.
#include "rest/response/response.hpp"

#include "rest/response/csv.hpp"

namespace orvanta::rest {

// Builds the HTTP answer from a Plan and a StatementResult. make_response picks the status by
// action and writes Content-Range from the query offset, row count and total. It copies the body
// unless the request is HEAD, turns a JSON array into CSV when asked, and sets Content-Type.
// make_plan_response instead returns the EXPLAIN rows as text.
http::Response make_response(const Plan& plan, const StatementResult& r) {
    http::Response res;
    std::string total = r.total ? std::to_string(*r.total) : "*";
    long offset = plan.query.offset.value_or(0);
    // Offset 20 with 10 rows gives '20-29'. With a known total of 100 the header reads
    // '20-29/100', and a read answers 206. No rows give '*'.
    std::string range = r.rows > 0
                            ? std::to_string(offset) + "-" + std::to_string(offset + r.rows - 1)
                            : std::string("*");
    bool representation = plan.prefer.return_representation;
    switch (plan.action) {
        case Action::read:
            // A counted read that answers part of the rows says so, as range requests do.
            res.status = r.total && r.rows < *r.total ? 206 : 200;
            res.set_header("Content-Range", range + "/" + total);
            if (!plan.head) res.body = r.body.value_or("[]");
            break;
        case Action::insert:
            // Only all_inserted gives 201; otherwise the status is 200.
            res.status = r.all_inserted ? 201 : 200;
            res.set_header("Content-Range", "*/" + total);
            if (representation) res.body = r.body.value_or("[]");
            break;
        case Action::update:
        case Action::remove:
            res.status = representation ? 200 : 204;
            // Unlike a read, this range starts at 0 whatever the offset.
            res.set_header("Content-Range",
                           (r.rows > 0 ? "0-" + std::to_string(r.rows - 1) : "*") + "/" + total);
            if (representation) res.body = r.body.value_or("[]");
            break;
        case Action::rpc:
            if (plan.function && plan.function->returns_void) {
                res.status = 204;
            } else {
                res.status = 200;
                if (plan.function && plan.function->returns_set)
                    res.set_header("Content-Range", range + "/" + total);
                if (!plan.head) res.body = r.body.value_or("null");
            }
            break;
    }
    // Only a body that starts as a JSON array becomes CSV, so an object or null stays JSON. An
    // empty array becomes an empty body, yet it is still typed text/csv.
    bool csv = plan.media == MediaType::csv && res.body.rfind('[', 0) == 0;
    if (csv) res.body = rows_to_csv(res.body);
    if (!res.body.empty() || plan.head || csv)
        res.set_header("Content-Type", csv ? "text/csv; charset=utf-8"
                                       : plan.singular
                                           ? "application/vnd.pgrst.object+json; charset=utf-8"
                                           : "application/json; charset=utf-8");
    return res;
}

http::Response make_plan_response(const Plan& plan, const db::PgResult& explained) {
    bool as_json = plan.media == MediaType::plan_json;
    http::Response res;
    res.status = 200;
    for (int r = 0; r < explained.rows(); ++r)
        res.body += (r ? "\n" : "") + std::string(explained.get(r, 0));
    const char* of = plan.singular ? "application/vnd.pgrst.object+json" : "application/json";
    res.set_header("Content-Type", std::string("application/vnd.pgrst.plan+") +
                                       (as_json ? "json" : "text") + "; for=\"" + of +
                                       "\"; charset=utf-8");
    return res;
}

}  // namespace orvanta::rest
