#pragma once

class QString;

namespace CampusSim {

struct Request;
struct Response;

// One simulated outside service: it claims the requests that belong to it and answers them.
class Service
{
public:
    virtual ~Service();

    // The name its fault mode and switches are set by: "timetable", "transit", "campuscard",
    // "restaurants", "map".
    virtual QString name() const = 0;
    virtual bool handles(const Request& request) const = 0;
    virtual Response respond(const Request& request) = 0;
    // One of the service's own switches; false for a key it does not have or a value it does not
    // understand.
    virtual bool setOption(const QString& key, const QString& value);
};

} // namespace CampusSim
