// Throughput and latency of the service against PostgreSQL itself, in one run: a primary-key
// select, a row with its 20 child rows embedded, and a single-row insert sent as HTTP requests
// (keep-alive, 2 client connections on loopback), and the same statements sent directly with libpq
// on 2 connections. The two take turns in slices of a fixed number of requests, so both see the
// same machine: on a shared host the speed drifts within seconds, which two phases one after the
// other would read as a difference between them. Prints rates, the ratio service/direct (goal >=
// 0.5) and p99 latencies; then the select's p99 alone and during an anonymous flood of half-sent
// bodies and wrong-password sign-ins, also in turns.
#include <libpq-fe.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast.hpp>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace beast = boost::beast;
namespace asio = boost::asio;
using clock_type = std::chrono::steady_clock;

namespace {

constexpr int k_connections = 2;
constexpr int k_rounds = 10;
constexpr int k_slice = 1000;  // requests per connection in one turn
// The flood: connections holding half of a large body, senders of wrong-password sign-ins for
// the user that server/bench/run makes, and turns of calm and flood.
constexpr int k_flood_bodies = 16;
constexpr int k_flood_sign_ins = 8;
constexpr int k_flood_rounds = 3;
constexpr const char* k_bench_email = "bench@example.com";

struct Result {
    double rate;
    double p99_ms;
};

using Work = std::function<void(int worker, int i)>;

struct Comparison {
    Result service, direct;
    double lowest_turn_ratio = 1e9, highest_turn_ratio = 0;  // the drift between turns
};

/// Runs `a` (the service) and `b` (direct) in turns, each turn `k_slice` requests on every
/// connection; `i` numbers a connection's requests across turns.
Comparison measure_in_turns(const Work& a, const Work& b) {
    Comparison out;
    struct Tally {
        double seconds = 0;
        std::vector<double> latencies;
    } tally[2];
    for (int round = 0; round < k_rounds; ++round) {
        double turn_seconds[2] = {0, 0};
        for (int which = 0; which < 2; ++which) {
            const Work& one = which == 0 ? a : b;
            std::vector<std::vector<double>> lat(k_connections);
            auto start = clock_type::now();
            std::vector<std::thread> threads;
            for (int w = 0; w < k_connections; ++w)
                threads.emplace_back([&, w] {
                    for (int i = 0; i < k_slice; ++i) {
                        auto t0 = clock_type::now();
                        one(w, round * k_slice + i);
                        lat[w].push_back(
                            std::chrono::duration<double, std::milli>(clock_type::now() - t0)
                                .count());
                    }
                });
            for (auto& t : threads) t.join();
            Tally& t = tally[which];
            turn_seconds[which] = std::chrono::duration<double>(clock_type::now() - start).count();
            t.seconds += turn_seconds[which];
            for (auto& l : lat) t.latencies.insert(t.latencies.end(), l.begin(), l.end());
        }
        // Both turns made the same number of requests: the ratio of rates is that of times.
        const double ratio = turn_seconds[1] / turn_seconds[0];
        out.lowest_turn_ratio = std::min(out.lowest_turn_ratio, ratio);
        out.highest_turn_ratio = std::max(out.highest_turn_ratio, ratio);
    }
    auto result = [](Tally& t) {
        std::sort(t.latencies.begin(), t.latencies.end());
        return Result{t.latencies.size() / t.seconds,
                      t.latencies[static_cast<std::size_t>(t.latencies.size() * 0.99)]};
    };
    out.service = result(tally[0]);
    out.direct = result(tally[1]);
    return out;
}

struct HttpClient {
    asio::io_context ioc;
    beast::tcp_stream stream{ioc};
    beast::flat_buffer buffer;
    HttpClient(const std::string& host, const std::string& port) {
        asio::ip::tcp::resolver resolver(ioc);
        stream.connect(resolver.resolve(host, port));
        stream.socket().set_option(asio::ip::tcp::no_delay(true));
    }
    int send(beast::http::verb verb, const std::string& target, const std::string& key,
             const std::string& body) {
        beast::http::request<beast::http::string_body> req{verb, target, 11};
        req.set(beast::http::field::host, "127.0.0.1");
        req.set("apikey", key);
        req.set(beast::http::field::authorization, "Bearer " + key);
        req.set(beast::http::field::content_type, "application/json");
        req.keep_alive(true);
        req.body() = body;
        req.prepare_payload();
        beast::http::write(stream, req);
        beast::http::response<beast::http::string_body> res;
        beast::http::read(stream, buffer, res);
        return res.result_int();
    }
};

void report(const char* name, const Comparison& c) {
    const double ratio = c.service.rate / c.direct.rate;
    std::printf(
        "%-22s service %8.0f req/s (p99 %.2f ms)   direct libpq %8.0f q/s (p99 %.2f ms)   ratio "
        "%.2f (turns %.2f-%.2f) %s\n",
        name, c.service.rate, c.service.p99_ms, c.direct.rate, c.direct.p99_ms, ratio,
        c.lowest_turn_ratio, c.highest_turn_ratio,
        ratio >= 0.5 ? "(goal >= 0.5 met)" : "(goal >= 0.5 NOT met)");
}

/// An anonymous flood for as long as it lives: connections that send half of a large body
/// without a key and wait, and wrong-password sign-ins back to back.
class Flood {
  public:
    Flood(const std::string& host, const std::string& port, const std::string& key) {
        for (int i = 0; i < k_flood_bodies; ++i)
            m_threads.emplace_back([=, this] {
                while (!m_stop) half_sent_body(host, port);
            });
        for (int i = 0; i < k_flood_sign_ins; ++i)
            m_threads.emplace_back([=, this] {
                const std::string body =
                    R"({"email":")" + std::string(k_bench_email) + R"(","password":"wrong"})";
                try {
                    HttpClient c(host, port);
                    while (!m_stop)
                        c.send(beast::http::verb::post, "/auth/v1/token?grant_type=password", key,
                               body);
                } catch (const std::exception&) {
                    // the service closed the connection: this sender stops
                }
            });
    }
    ~Flood() {
        m_stop = true;
        for (auto& t : m_threads) t.join();
    }

  private:
    /// One connection announcing a 4 MiB body, sending 64 KiB of it and waiting for an answer
    /// (or the end of the flood).
    void half_sent_body(const std::string& host, const std::string& port) {
        asio::io_context ioc;
        asio::ip::tcp::socket s(ioc);
        beast::error_code ec;
        asio::connect(s, asio::ip::tcp::resolver(ioc).resolve(host, port), ec);
        if (ec) return;
        std::string head =
            "POST /rest/v1/folders HTTP/1.1\r\nhost: x\r\ncontent-type: application/json\r\n"
            "content-length: 4194304\r\n\r\n";
        asio::write(s, asio::buffer(head + std::string(64 * 1024, ' ')), ec);
        timeval wait{0, 200 * 1000};  // reads give up now and then to look at m_stop
        ::setsockopt(s.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        char buf[4096];
        while (!m_stop) {
            auto n = ::recv(s.native_handle(), buf, sizeof buf, 0);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                return;
        }
    }

    std::atomic<bool> m_stop = false;
    std::vector<std::thread> m_threads;
};

/// The select's p99 alone and during a flood, in turns like measure_in_turns.
void measure_under_flood(const std::string& host, const std::string& port, const std::string& key,
                         std::vector<std::unique_ptr<HttpClient>>& http, const std::string& id,
                         std::atomic<int>& failures) {
    std::vector<double> calm, flooded;
    auto selects = [&](std::vector<double>& out) {
        std::vector<std::vector<double>> lat(k_connections);
        std::vector<std::thread> threads;
        for (int w = 0; w < k_connections; ++w)
            threads.emplace_back([&, w] {
                for (int i = 0; i < k_slice; ++i) {
                    auto t0 = clock_type::now();
                    if (http[w]->send(beast::http::verb::get,
                                      "/rest/v1/folders?select=*&id=eq." + id, key, "") != 200)
                        ++failures;
                    lat[w].push_back(
                        std::chrono::duration<double, std::milli>(clock_type::now() - t0).count());
                }
            });
        for (auto& t : threads) t.join();
        for (auto& l : lat) out.insert(out.end(), l.begin(), l.end());
    };
    for (int round = 0; round < k_flood_rounds; ++round) {
        selects(calm);
        Flood flood(host, port, key);
        selects(flooded);
    }
    auto p99 = [](std::vector<double>& v) {
        std::sort(v.begin(), v.end());
        return v[static_cast<std::size_t>(v.size() * 0.99)];
    };
    const double alone = p99(calm), during = p99(flooded);
    std::printf(
        "select p99 under flood   alone %.2f ms   during %d half-sent bodies and %d "
        "wrong-password sign-ins %.2f ms   ratio %.2f\n",
        alone, k_flood_bodies, k_flood_sign_ins, during, during / alone);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s HOST PORT SERVICE_KEY CONNINFO USER_ID\n", argv[0]);
        return 2;
    }
    std::string host = argv[1], port = argv[2], key = argv[3], conninfo = argv[4], user = argv[5];
    const std::string id = "00000000-0000-4000-8000-000000000001";

    std::vector<PGconn*> pg;
    for (int i = 0; i < k_connections; ++i) {
        pg.push_back(PQconnectdb(conninfo.c_str()));
        if (PQstatus(pg.back()) != CONNECTION_OK) {
            std::fprintf(stderr, "libpq: %s", PQerrorMessage(pg.back()));
            return 1;
        }
    }
    auto exec = [&](int w, const char* sql, std::vector<std::string> params) {
        std::vector<const char*> values;
        for (auto& p : params) values.push_back(p.c_str());
        PGresult* r = PQexecParams(pg[w], sql, static_cast<int>(values.size()), nullptr,
                                   values.data(), nullptr, nullptr, 0);
        bool ok = PQresultStatus(r) == PGRES_TUPLES_OK || PQresultStatus(r) == PGRES_COMMAND_OK;
        if (!ok) std::fprintf(stderr, "libpq: %s", PQerrorMessage(pg[w]));
        PQclear(r);
    };
    exec(0,
         "INSERT INTO public.folders(id, user_id, name) VALUES ($1, $2, 'bench') ON CONFLICT DO "
         "NOTHING",
         {id, user});

    std::vector<std::unique_ptr<HttpClient>> http;
    for (int i = 0; i < k_connections; ++i)
        http.push_back(std::make_unique<HttpClient>(host, port));
    std::atomic<int> failures = 0;

    auto select = measure_in_turns(
        [&](int w, int) {
            if (http[w]->send(beast::http::verb::get, "/rest/v1/folders?select=*&id=eq." + id, key,
                              "") != 200)
                ++failures;
        },
        [&](int w, int) { exec(w, "SELECT * FROM public.folders WHERE id = $1", {id}); });
    report("primary-key select", select);

    // A comment with its 20 replies embedded, against the same JSON built by one statement.
    const std::string parent = "00000000-0000-4000-8000-000000000002";
    exec(0,
         "INSERT INTO public.comments(id, resource_type, resource_id, user_id, content) "
         "VALUES ($1, 'task', $1, $2, 'bench') ON CONFLICT DO NOTHING",
         {parent, user});
    exec(0,
         "INSERT INTO public.comments(resource_type, resource_id, user_id, content, "
         "parent_comment_id) SELECT 'task', $1, $2, 'reply ' || n, $1 "
         "FROM generate_series(1, 20) n WHERE NOT EXISTS "
         "(SELECT 1 FROM public.comments WHERE parent_comment_id = $1)",
         {parent, user});
    auto embedded = measure_in_turns(
        [&](int w, int) {
            if (http[w]->send(beast::http::verb::get,
                              "/rest/v1/comments?select=*,replies:comments!id(*)&id=eq." + parent,
                              key, "") != 200)
                ++failures;
        },
        [&](int w, int) {
            exec(w,
                 "SELECT coalesce(json_agg(c), '[]')::text FROM (SELECT p.*, (SELECT "
                 "coalesce(json_agg(r), '[]') FROM public.comments r WHERE r.parent_comment_id "
                 "= p.id) AS replies FROM public.comments p WHERE p.id = $1) c",
                 {parent});
        });
    report("embedded 20 children", embedded);

    auto insert = measure_in_turns(
        [&](int w, int i) {
            std::string body = R"({"user_id":")" + user + R"(","name":"s)" +
                               std::to_string(w * 100000 + i) + R"("})";
            if (http[w]->send(beast::http::verb::post, "/rest/v1/folders", key, body) != 201)
                ++failures;
        },
        [&](int w, int i) {
            exec(w, "INSERT INTO public.folders(user_id, name) VALUES ($1, $2)",
                 {user, "d" + std::to_string(w * 100000 + i)});
        });
    report("single-row insert", insert);
    measure_under_flood(host, port, key, http, id, failures);
    for (auto* c : pg) PQfinish(c);
    if (failures) std::fprintf(stderr, "%d service requests failed\n", failures.load());
    return failures ? 1 : 0;
}
