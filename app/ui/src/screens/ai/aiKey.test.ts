import { describe, expect, it } from "vitest";
import { aiKeyToSave, readAiKey } from "./aiKey";

describe("the AI key with its endpoint", () => {
  it("reads the stored record, a bare key and nothing", () => {
    expect(readAiKey('{"api_key":"sk-***ef","endpoint":"https://llm.example.test/v1"}')).toEqual({
      masked: "sk-***ef",
      endpoint: "https://llm.example.test/v1",
    });
    expect(readAiKey("sk-***ef")).toEqual({ masked: "sk-***ef", endpoint: null });
    expect(readAiKey("")).toEqual({ masked: "", endpoint: null });
    expect(readAiKey(null)).toEqual({ masked: "", endpoint: null });
  });

  it("saves the key with the endpoint it goes to, or nothing to remove it", () => {
    expect(aiKeyToSave("  sk-new  ", "sk-***ef", " https://a.test/v1 ")).toBe(
      '{"api_key":"sk-new","endpoint":"https://a.test/v1"}',
    );
    // The masked form goes back as it is: the program puts the stored key back for the same
    // endpoint only.
    expect(aiKeyToSave("sk-***ef", "sk-***ef", "https://b.test/v1")).toBe(
      '{"api_key":"sk-***ef","endpoint":"https://b.test/v1"}',
    );
    expect(aiKeyToSave("   ", "sk-***ef", "https://a.test/v1")).toBe("");
  });
});
