// A visitor made of several lambdas, one per alternative of the variant it visits.
#pragma once

namespace pomelet {

template <class... Fs>
struct Overloaded : Fs...
{
    using Fs::operator()...;
};
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

} // namespace pomelet
