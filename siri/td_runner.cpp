// tandry-siri: the small platform layer that stands where Siri and App Intents would drive the actions.
#include "siri/td_runner.h"

#include "siri/td_error.h"

#include <map>
#include <optional>
#include <stdexcept>

namespace tandry::siri {
namespace {

using nlohmann::json;

// Raised for a wrong command line. It has no handler of its own and is reported by the general one
// in runTandrySiri().
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Siri would ask the user to pick (several matches) or to name the session again (none).
struct Ask {
    // Thrown rather than returned, so it leaves sessionParameter() before the action runs. It does
    // not derive from std::exception and therefore needs its own handler.
    json question;
};

// Option names are stored without their leading dashes.
struct Options {
    std::string command;
    std::map<std::string, std::string> values;

    // None means the option was not given; an option given with an empty text is still present.
    std::optional<std::string> get(const std::string& name) const {
        const auto it = values.find(name);
        return it == values.end() ? std::nullopt : std::optional(it->second);
    }
};

Options parse(const std::vector<std::string>& arguments) {
    if (arguments.empty())
        throw UsageError("usage: tandry-siri list|check|read|tell|open|start|entities|shortcuts [options]");
    Options options{arguments[0], {}};
    // Options come in pairs: "tell --session s1 --message hi" gives the command "tell" with
    // session "s1" and message "hi". A value is taken as it stands, even if it begins with dashes.
    for (std::size_t i = 1; i < arguments.size(); i += 2) {
        const std::string& name = arguments[i];
        if (name.rfind("--", 0) != 0 || i + 1 >= arguments.size())
            throw UsageError("Expected an option with a value, got \"" + name + "\".");
        // A repeated option replaces the earlier value.
        options.values[name.substr(2)] = arguments[i + 1];
    }
    return options;
}

// Turns an option the command would ignore into an error: "list --session s1" fails instead of
// listing as if nothing had been said.
void allowOnly(const Options& options, std::initializer_list<const char*> allowed) {
    for (const auto& option : options.values)
        if (std::none_of(allowed.begin(), allowed.end(), [&](const char* a) { return option.first == a; }))
            throw UsageError("The option --" + option.first + " does not apply to " + options.command + ".");
}

json entityJson(const TDSessionEntity& e) {
    return {{"id", e.id},         {"title", e.title()},   {"subtitle", e.subtitle()}, {"name", e.name},
            {"folder", e.folder}, {"machine", e.machine}, {"active", e.active}};
}

json entitiesJson(const std::vector<TDSessionEntity>& entities) {
    // Starting from an explicit array makes an empty result print as [] and not as null.
    json list = json::array();
    for (const auto& e : entities)
        list.push_back(entityJson(e));
    return list;
}

// The session parameter, by id or resolved from what was spoken.
TDSessionEntity sessionParameter(const Options& options, const TDEnvironment& environment) {
    const auto id = options.get("session");
    const auto spoken = options.get("spoken");
    // Equal means that both or neither were given, and both cases are refused.
    if (id.has_value() == spoken.has_value())
        throw UsageError("Give exactly one of --session ID and --spoken TEXT.");
    if (id) {
        // Only the id is filled in, and nothing is looked up here. An unknown id therefore shows
        // up later, in the actions that load the session; opening just puts it in the link.
        TDSessionEntity entity;
        entity.id = *id;
        return entity;
    }
    // A single match is used at once. None or several end in a question, with the candidates
    // listed when there are some, so no session is picked by guesswork.
    const auto matches = TDSessionQuery(environment.container).entitiesMatching(*spoken);
    if (matches.size() == 1)
        return matches.front();
    if (matches.empty())
        throw Ask{{{"question", "Which session?"}, {"candidates", json::array()}}};
    throw Ask{{{"question", "Which one?"}, {"candidates", entitiesJson(matches)}}};
}

// All three keys are present in every result, with null for what the action did not provide.
json resultJson(const TDIntentResult& result) {
    return {{"dialog", result.dialog ? json(*result.dialog) : json(nullptr)},
            {"value", result.value},
            {"openURL", result.openURL ? json(*result.openURL) : json(nullptr)}};
}

json shortcutsJson() {
    json shortcuts = json::array();
    for (const auto& s : TandryShortcuts::appShortcuts(TandryShortcuts::appName()))
        shortcuts.push_back({{"intent", s.intent},
                             {"phrases", s.phrases},
                             {"shortTitle", s.shortTitle},
                             {"symbol", s.symbol}});
    // The placeholders run through the same summary functions as real names, so the output shows
    // where a parameter belongs: "Check on Claude in ${session}".
    const std::string session = "${session}";
    json actions = json::array();
    // The parameters may be a fixed array or a vector, hence the generic type. A null summary
    // marks an action that declares none.
    auto add = [&](const char* intent, const char* title, json summary, auto&& parameters) {
        json declared = json::array();
        for (const TDParameter& p : parameters)
            declared.push_back({{"name", p.name}, {"title", p.title}, {"description", p.description}});
        actions.push_back(
            {{"intent", intent}, {"title", title}, {"parameterSummary", summary}, {"parameters", declared}});
    };
    // A built-in array cannot have zero elements, so actions without parameters pass an empty
    // vector.
    const std::vector<TDParameter> none;
    add("ListLiveSessionsIntent", ListLiveSessionsIntent::title, nullptr, none);
    add("CheckOnClaudeIntent", CheckOnClaudeIntent::title, CheckOnClaudeIntent::parameterSummary(session),
        CheckOnClaudeIntent::parameters);
    add("ReadClaudeReplyIntent", ReadClaudeReplyIntent::title,
        ReadClaudeReplyIntent::parameterSummary(session), ReadClaudeReplyIntent::parameters);
    add("SendToClaudeIntent", SendToClaudeIntent::title,
        SendToClaudeIntent::parameterSummary(session, "${message}"), SendToClaudeIntent::parameters);
    add("OpenSessionIntent", OpenSessionIntent::title, nullptr, OpenSessionIntent::parameters);
    add("StartSessionIntent", StartSessionIntent::title, nullptr, none);
    return {{"shortcuts", shortcuts}, {"actions", actions}};
}

// Each known command checks its options first, so a wrong one is refused before any state is
// loaded or a message is sent. The session is resolved as an argument of the action, which means
// that an open question stops the command before the action starts.
json run(const Options& options, const TDEnvironment& environment) {
    const std::string& command = options.command;
    if (command == "list") {
        allowOnly(options, {});
        return resultJson(ListLiveSessionsIntent::perform(environment));
    }
    if (command == "check") {
        allowOnly(options, {"session", "spoken"});
        return resultJson(CheckOnClaudeIntent::perform(environment, sessionParameter(options, environment)));
    }
    if (command == "read") {
        allowOnly(options, {"session", "spoken"});
        return resultJson(
            ReadClaudeReplyIntent::perform(environment, sessionParameter(options, environment)));
    }
    if (command == "tell") {
        allowOnly(options, {"session", "spoken", "message"});
        const auto message = options.get("message");
        // Checked before the session is resolved, so a missing message is reported without a
        // lookup. An empty text counts as given.
        if (!message)
            throw UsageError("tell needs --message TEXT.");
        return resultJson(
            SendToClaudeIntent::perform(environment, sessionParameter(options, environment), *message));
    }
    if (command == "open") {
        allowOnly(options, {"session", "spoken"});
        return resultJson(OpenSessionIntent::perform(sessionParameter(options, environment)));
    }
    if (command == "start") {
        allowOnly(options, {});
        return resultJson(StartSessionIntent::perform());
    }
    if (command == "entities") {
        allowOnly(options, {"match"});
        const TDSessionQuery query(environment.container);
        // With a match this uses the same query as --spoken, so it shows which sessions a spoken
        // text would lead to.
        const auto match = options.get("match");
        return {
            {"entities", entitiesJson(match ? query.entitiesMatching(*match) : query.suggestedEntities())}};
    }
    if (command == "shortcuts") {
        allowOnly(options, {});
        return shortcutsJson();
    }
    throw UsageError("Unknown command \"" + command + "\".");
}

void print(std::ostream& out, const json& value) {
    // Invalid UTF-8 is replaced, where the default would throw. That matters because the handlers
    // in runTandrySiri() print too, and an exception from there would escape it. The indent of -1
    // keeps each answer on one line.
    out << value.dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
}

} // namespace

// Every outcome handled here becomes one line of JSON on out and an exit code to match, errors
// included.
int runTandrySiri(const std::vector<std::string>& arguments, std::ostream& out,
                  const TDEnvironment& environment) {
    try {
        // The command finishes before anything is printed, so one that fails leaves just its error
        // object on out.
        print(out, run(parse(arguments), environment));
        return exitOk;
    } catch (const Ask& ask) {
        print(out, ask.question);
        return exitAsk;
    } catch (const TDError& error) {
        print(out, {{"error", error.caseName()}, {"spoken", error.spoken()}});
        return exitTDError;
    } catch (const std::exception& error) {
        // The general handler has to stay last, so that a TDError keeps its case name and spoken
        // text. Usage errors end here as well and are labelled "platform".
        print(out, {{"error", "platform"}, {"message", error.what()}});
        return exitPlatform;
    }
}

} // namespace tandry::siri
