#pragma once

namespace CampusSim {

struct Request;
struct Response;

// One simulated outside service: it claims the requests that belong to it and answers them.
class Service
{
public:
    virtual ~Service();

    virtual bool handles(const Request& request) const = 0;
    virtual Response respond(const Request& request) = 0;
};

} // namespace CampusSim
