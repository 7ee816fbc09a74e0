// Collects the bound values of one statement and hands out its subquery aliases.
#pragma once

#include <string>
#include <vector>

#include "db/connection.hpp"

namespace orvanta::rest {

class Builder {
  public:
    /// A placeholder ($n) for `value`.
    std::string bind(std::string value) {
        m_params.emplace_back(std::move(value));
        return "$" + std::to_string(m_params.size());
    }
    /// A fresh alias for a subquery: pgrst_1, pgrst_2, ...
    std::string alias() { return "pgrst_" + std::to_string(++m_aliases); }
    std::vector<db::Param> take() { return std::move(m_params); }

  private:
    std::vector<db::Param> m_params;
    int m_aliases = 0;
};

}  // namespace orvanta::rest
