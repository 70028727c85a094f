#pragma once
// The one form of the local API's own refusals, {"error": message} with a status, and the
// plain-text answers that the request readers give before a handler runs.
#include <string>
#include <string_view>

#include "app/api/api_message.h"

namespace veydrin::api {

ApiResponse api_error(int status, std::string_view message);

// A refusal of the scan-job queue: "rate_limited:" marks a lack of room (429 with the rest,
// trimmed); any other text is a request that does not fit (400, unchanged).
ApiResponse scan_queue_error_response(std::string_view error_text);

// A JSON answer with status 200 unless told otherwise.
ApiResponse json_answer(std::string body, int status = 200);

// Readers' refusals, plain text.
ApiResponse plain_text_answer(int status, std::string body);
ApiResponse body_too_large_refusal();                   // 413
ApiResponse json_content_type_refusal();                // 415
ApiResponse json_syntax_refusal(std::string_view why);  // 400
ApiResponse json_shape_refusal(std::string_view why);   // 422
ApiResponse query_refusal(std::string_view why);        // 400
ApiResponse path_refusal(std::string_view why);         // 400

}  // namespace veydrin::api
