#pragma once

namespace orvane {

// std::visit(overloaded{[&](const A&) {...}, [&](const B&) {...}}, action)
template <class... Fs>
struct overloaded : Fs... {
    using Fs::operator()...;
};
template <class... Fs>
overloaded(Fs...) -> overloaded<Fs...>;

} // namespace orvane
