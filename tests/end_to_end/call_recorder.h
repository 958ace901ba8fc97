#pragma once

#include <array>
#include <bit>
#include <cstring>
#include <source_location>
#include <string>
#include <utility>

#include "interfaces/toolkit_interfaces.h"
#include "tests/support/facade.h"

// Both ends of a recorded call. From a method's signature alone, the caller makes arguments that differ by position,
// and the recording end writes down what arrived and fills the outputs. A call is written as
// "IZelTitleServerNamedRegions::GetRegionStats(text1, out)".
namespace zeltest {

// Outputs get the sample of this number plus their position.
inline constexpr int kFirstOutput = 101;

// A value that stands for a number and uses the whole width of its type. Every enumeration has a 1.
template <class T>
T Sample(int number) {
    if constexpr (std::is_enum_v<T>) {
        return static_cast<T>(1);
    } else if constexpr (std::is_floating_point_v<T>) {
        return number + 0.5;
    } else if constexpr (std::is_same_v<T, BSTR>) {
        return zel::ZelComBSTR(L"text" + std::to_wstring(number)).Detach();
    } else if constexpr (std::is_integral_v<T>) {
        return static_cast<T>(number + 1'000'000'000'000 * (sizeof(T) == 8));
    } else {
        T record;
        std::memset(&record, number, sizeof(record));
        return record;
    }
}

std::string Describe(BSTR text);
// "holder", "null", or the name that the object gives.
std::string Describe(IUnknown* object);

// A record is told by its first byte.
template <class T>
std::string Describe(T value) {
    if constexpr (std::is_class_v<T>) {
        return std::to_string(*reinterpret_cast<const BYTE*>(&value));
    } else {
        return std::to_string(+value);
    }
}

// An object that gives this name.
zel::ZelComPtr<IUnknown> NamedObject(const std::string& name);

// The qualified name of a method, cut from the compiler's name for this function.
template <auto Method>
std::string NameOf() {
    const std::string function = std::source_location::current().function_name();
    const size_t start = function.find('&') + 1;
    return function.substr(start, function.find_first_of(";]", start) - start);
}

std::string DescribeCall(const std::string& method, std::initializer_list<std::string> arguments);

// The caller's side of one parameter. Expected is what the other end writes down, provided that an output came back.
template <class T>
struct Argument {
    explicit Argument(int position) : value(Sample<T>(position + 1)) {}
    T Pass() const { return value; }
    std::string Expected() const { return Describe(value); }

    T value;
};

template <>
struct Argument<BSTR> {
    explicit Argument(int position) { *text.Put() = Sample<BSTR>(position + 1); }
    BSTR Pass() const { return text.Get(); }
    std::string Expected() const { return Describe(text.Get()); }

    zel::ZelComBSTR text;
};

template <>
struct Argument<IUnknown*> {
    explicit Argument(int position) : name("object" + std::to_string(position + 1)), object(NamedObject(name)) {}
    IUnknown* Pass() const { return object.Get(); }
    std::string Expected() const { return name; }

    std::string name;
    zel::ZelComPtr<IUnknown> object;
};

// Records and bytes may travel either way; anything else behind a pointer is an output.
template <class T>
struct Argument<T*> {
    explicit Argument(int position) : output(Describe(Sample<T>(kFirstOutput + position))) {
        if constexpr (std::is_class_v<T> || std::is_same_v<T, BYTE>) {
            values[0] = Sample<T>(position + 1);
        }
    }
    T* Pass() { return values.data(); }
    std::string Expected() const { return Describe(values[0]) == output ? "out" : Describe(values[0]); }

    std::string output;
    std::array<T, 8> values{};  // Longer than any count among the samples.
};

// The recording end, in the board's process. Its interfaces are built from the methods that it is told to record, and
// last as long as the process.
class CCallRecorder {
public:
    // The calls since the last time, separated by spaces.
    static std::string TakeCalls();
    static void SetAnswer(HRESULT answer);

    // Puts a function in the place of a method of the facade. The method's own interface is the one answered.
    template <class Interface, class... Parameters>
    static void Serve(CFacade& facade, HRESULT (Interface::*method)(Parameters...),
                      HRESULT (*function)(IUnknown*, Parameters...)) {
        // The pointer to a virtual method holds its offset in the table, plus one.
        const size_t position = std::bit_cast<std::array<size_t, 2>>(method)[0] / sizeof(void*);
        Install(facade, __uuidof(Interface), position, reinterpret_cast<void*>(function));
    }

    template <auto Method>
    static void Record(CFacade& facade) {
        Serve(facade, Method, RecordingFunction<Method>(Method));
    }

private:
    static void Install(CFacade& facade, REFIID iid, size_t position, void* function);
    static HRESULT Write(const std::string& call);

    template <auto Method, class Interface, class... Parameters>
    static auto RecordingFunction(HRESULT (Interface::* /*method*/)(Parameters...)) {
        return +[](IUnknown* /*self*/, Parameters... arguments) {
            [[maybe_unused]] int position = 0;
            return Write(DescribeCall(NameOf<Method>(), {Receive(arguments, position++)...}));
        };
    }

    template <class T>
    static std::string Receive(T argument, int position) {
        if constexpr (std::is_pointer_v<T> && !std::is_same_v<T, BSTR> && !std::is_same_v<T, IUnknown*>) {
            using Value = std::remove_pointer_t<T>;
            const std::string arrived = Describe(std::exchange(*argument, Sample<Value>(kFirstOutput + position)));
            return arrived == Describe(Value{}) ? "out" : arrived;
        } else {
            return Describe(argument);
        }
    }
};

}  // namespace zeltest
