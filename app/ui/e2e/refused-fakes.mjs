// Three clouds and one AWS service for a partly refused scan, each on 127.0.0.1 and answering as
// its published description has it:
// - Linode API v4 (techdocs.akamai.com/linode-api/reference/api): pages {data, page, pages,
//   results}; a token without a grant is refused with 401 {"errors":[{"reason"}]}; the v4beta
//   listings add each resource's `locks`. Here the NodeBalancers listing and the instances'
//   stats are refused.
// - Civo API v2 (civo.com/api, its errors as civogo reads them): pages {page, per_page, pages,
//   items}; errors {"code", "reason"}. Here the volume listing is broken (500).
// - DigitalOcean API v2 (github.com/digitalocean/openapi): a refused token answers 401
//   {"id":"Unauthorized","message":"Unable to authenticate you"}.
// - CloudWatch's Query API 2010-08-01: every call refused with 403 and the
//   <ErrorResponse><Error><Type/><Code/><Message/></Error><RequestId/></ErrorResponse> body.
import { createServer } from "node:http";

function serve(handler) {
  const requests = [];
  const server = createServer((request, response) => {
    let body = "";
    request.on("data", (chunk) => (body += chunk));
    request.on("end", () => {
      requests.push({ method: request.method, path: request.url, body });
      const [status, type, text] = handler(request, body);
      response.writeHead(status, { "Content-Type": type });
      response.end(text);
    });
  });
  return new Promise((resolve) =>
    server.listen(0, "127.0.0.1", () =>
      resolve({
        url: `http://127.0.0.1:${server.address().port}`,
        requests,
        close: () => server.close(),
      }),
    ),
  );
}

const json = (status, value) => [status, "application/json", JSON.stringify(value)];

export const linodeToken = "linode-token-0123456789";

export function startLinode() {
  const page = (data) => json(200, { data, page: 1, pages: 1, results: data.length });
  const refused = () =>
    json(401, { errors: [{ reason: "Your OAuth token is not authorized to use this endpoint." }] });
  return serve((request) => {
    if (request.headers.authorization !== `Bearer ${linodeToken}`)
      return json(401, { errors: [{ reason: "Invalid Token" }] });
    const path = request.url.split("?")[0].replace(/^\/v4beta\//, "/v4/");
    if (path === "/v4/linode/instances")
      return page([
        // A stopped instance (a finding) and a large running one whose stats are refused.
        {
          id: 101,
          label: "old-box",
          region: "us-east",
          status: "offline",
          lke_cluster_id: null,
          specs: { memory: 2048, disk: 51200, vcpus: 1 },
          locks: [],
        },
        {
          id: 102,
          label: "web-1",
          region: "us-east",
          status: "running",
          lke_cluster_id: null,
          specs: { memory: 8192, disk: 163840, vcpus: 4 },
          locks: [],
        },
      ]);
    if (path === "/v4/nodebalancers" || path.endsWith("/stats")) return refused();
    return page([]);
  });
}

export const civoToken = "civo-token-0123456789";

export function startCivo() {
  return serve((request) => {
    if (request.headers.authorization !== `Bearer ${civoToken}`)
      return json(401, {
        code: "authentication_invalid_key",
        reason: "The API key provided is invalid",
      });
    const path = request.url.replace(/^\/v2/, "").split("?")[0];
    if (path === "/volumes" || path.startsWith("/storage"))
      return json(500, {
        code: "database_connection_failed",
        reason: "Failed to connect to the database",
      });
    if (path === "/snapshots") return json(200, []);
    return json(200, { page: 1, per_page: 200, pages: 1, items: [] });
  });
}

export function startDigitalOcean() {
  return serve(() =>
    json(401, { id: "Unauthorized", message: "Unable to authenticate you", request_id: "r-1" }),
  );
}

export const awsPrincipal = "arn:aws:iam::123456789012:user/veydrin-scan";

export function startRefusingCloudWatch() {
  return serve((_request, body) => {
    const action = new URLSearchParams(body).get("Action") ?? "GetMetricStatistics";
    return [
      403,
      "text/xml",
      '<ErrorResponse xmlns="http://monitoring.amazonaws.com/doc/2010-08-01/"><Error>' +
        "<Type>Sender</Type><Code>AccessDenied</Code>" +
        `<Message>User: ${awsPrincipal} is not authorized to perform: cloudwatch:${action} ` +
        `because no identity-based policy allows the cloudwatch:${action} action</Message>` +
        "</Error><RequestId>8d1d7a39-0000-4000-8000-000000000000</RequestId></ErrorResponse>",
    ];
  });
}
