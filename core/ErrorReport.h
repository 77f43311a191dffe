#pragma once

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace core {

// The one way an error leaves our code towards the user. Call only from inside a catch block: the
// exception being handled decides. A Cancelled is the user's own choice and is not reported; a ProgramExit
// ends the program (every running event loop quits with its code); an Error, any other std::exception and
// anything else reach the standard error box, and the user goes on. Never throws: a failing box is written to stderr.
void reportCurrentException() noexcept;

// Runs one command of the user interface now (a click, a menu item, a page change). What it throws stops the
// command there and is reported as above. True when the command ran to its end.
//
// A template, not a std::function: the application's event dispatch runs every event through it.
template <typename Command> bool runCommand(Command&& command) noexcept
{
    try {
        std::invoke(std::forward<Command>(command));
        return true;
    } catch (...) {
        reportCurrentException();
        return false;
    }
}

// The adapter for every handler that a signal invokes. An exception must never unwind through Qt's signal
// emission (undefined behaviour; in practice the receivers connected after the failing one never hear of
// the signal): the wrapped handler reports it inside the slot, as runCommand() does.
//
//     connect(action, &QAction::triggered, this, core::guarded([this] { save(); }));
//     connect(dataset, &db::Dataset::rowChanged, this, core::guarded(this, &Grid::showRow));
//
// The handler may take fewer arguments than the signal carries, as a slot may; the leading ones are passed.
template <typename Handler> class Guarded
{
public:
    explicit Guarded(Handler handler) : m_handler(std::move(handler)) {}

    template <typename... Args> void operator()(Args&&... args) const
    {
        runCommand([&] { call(std::forward_as_tuple(std::forward<Args>(args)...)); });
    }

private:
    // Qt counts a functor's arguments by trying the signal's list and then shorter ones, so the call operator
    // accepts any; here the handler gets the longest leading part it can take.
    template <typename Tuple, std::size_t... I> static constexpr bool takes(std::index_sequence<I...>)
    {
        return std::is_invocable_v<const Handler&, std::tuple_element_t<I, Tuple>...>;
    }

    template <std::size_t N, typename Tuple> void callWith(Tuple&& args) const
    {
        using Plain = std::remove_reference_t<Tuple>;
        if constexpr (takes<Plain>(std::make_index_sequence<N>()))
            callIndexed(std::forward<Tuple>(args), std::make_index_sequence<N>());
        else if constexpr (N > 0)
            callWith<N - 1>(std::forward<Tuple>(args));
        else
            static_assert(N > 0, "the handler cannot be called with the signal's arguments");
    }

    template <typename Tuple, std::size_t... I>
    void callIndexed(Tuple&& args, std::index_sequence<I...>) const
    {
        std::invoke(m_handler, std::get<I>(std::forward<Tuple>(args))...);
    }

    template <typename Tuple> void call(Tuple&& args) const
    {
        callWith<std::tuple_size_v<std::remove_reference_t<Tuple>>>(std::forward<Tuple>(args));
    }

    Handler m_handler;
};

template <typename Handler> Guarded<std::decay_t<Handler>> guarded(Handler&& handler)
{
    return Guarded<std::decay_t<Handler>>(std::forward<Handler>(handler));
}

// A member function of `object` as a guarded handler.
template <typename Object, typename Result, typename Class, typename... Params>
auto guarded(Object* object, Result (Class::*member)(Params...))
{
    return guarded([object, member](Params... args) { (object->*member)(std::forward<Params>(args)...); });
}

// Ends the program from inside the event loop. Also usable before the loop runs: the code is kept and the
// program's entry returns it instead of entering the loop.
class ProgramEnd
{
public:
    static void request(int code);
    static std::optional<int> requested();
    static void reset();
};

} // namespace core
